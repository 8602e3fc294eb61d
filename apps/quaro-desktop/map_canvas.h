#pragma once

// The map view: draws the map's visible layers bottom to top into a cached
// image, redrawn only when the map, the view or the selection changes.
// Pans with the pan tool (or the middle button), zooms with the wheel and
// the zoom tool, hands rectangles and clicks of the select tool to whoever
// selects features and clicks of the identify tool to whoever identifies.

#include <QImage>
#include <QPoint>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>

#include "host/map.h"
#include "view_transform.h"

namespace quaro::desktop {

class DefaultSymbols;
class FeatureDrawing;
class FeatureIndex;
class RasterDrawing;

enum class MapTool { Pan, Select, ZoomIn, Identify };

class MapCanvas : public QWidget {
  Q_OBJECT

 public:
  MapCanvas(host::IMap& map, DefaultSymbols& symbols, QWidget* parent = nullptr);
  ~MapCanvas() override;

  void SetTool(MapTool tool) { tool_ = tool; }
  MapTool Tool() const { return tool_; }
  const ViewTransform& View() const { return view_; }

  // Drops the cached image (and the drawings of layers no longer in the
  // map) and repaints.
  void Redraw();
  // Reads every layer's data again, then redraws: for a refresh after the
  // data changed (an extension filling the fields of a layer it added).
  void Reload();
  void ZoomTo(const host::Envelope& extent);
  void ZoomToFullExtent();
  void ZoomBy(double factor);
  // True while the view shows the full extent it was last zoomed to (the
  // user has not moved it since).
  bool ShowsFullExtent() const { return showsFullExtent_; }

  // The map drawn at the widget's size, as the cache holds it.
  QImage RenderImage();
  // The index of a feature layer of the map (read now when it hasn't been
  // drawn yet); nullptr for a layer without data.
  const FeatureIndex* IndexOf(const host::IFeatureLayer& layer);

 signals:
  void cursorMoved(QPointF mapPoint);
  // A rectangle (or, for a click, a small box around it) in map units.
  void selectRequested(host::Envelope box, Qt::KeyboardModifiers modifiers);
  // A click of the identify tool, and the map distance a click may miss by.
  void identifyRequested(QPointF mapPoint, double tolerance);
  // The view shows another part of the map, or at another scale.
  void viewChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void DrawLayer(QPainter& painter, const host::LayerPtr& layer);
  FeatureDrawing* FeatureDrawingOf(const host::ILayer& layer, host::IFeatureClass& featureClass);
  RasterDrawing* RasterDrawingOf(const host::ILayer& layer, const std::string& path);
  host::Envelope BoxAround(QPoint a, QPoint b) const;
  void Navigated();

  host::IMap& map_;
  DefaultSymbols& symbols_;
  ViewTransform view_;
  // The extent last zoomed to, fitted again when the view is resized, until
  // the user pans or zooms.
  std::optional<host::Envelope> fitted_;
  bool showsFullExtent_ = false;
  MapTool tool_ = MapTool::Pan;
  QImage cache_;
  bool dirty_ = true;
  std::optional<QPoint> pressAt_;
  QPoint dragAt_;
  Qt::MouseButton dragButton_ = Qt::NoButton;
  // Keyed by layer and data source, so a layer pointed at other data is read again.
  std::map<std::pair<const host::ILayer*, const void*>, std::unique_ptr<FeatureDrawing>> features_;
  std::map<std::pair<const host::ILayer*, std::string>, std::unique_ptr<RasterDrawing>> rasters_;
};

// The extent of every layer of the map.
host::Envelope FullExtent(const host::IMap& map);

}  // namespace quaro::desktop
