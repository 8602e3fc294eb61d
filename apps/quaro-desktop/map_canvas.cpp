/*
 * Draws the map into a cached image and turns mouse input into view changes or signals. A change
 * to the picture sets dirty_, and the next paintEvent goes through RenderImage, which either draws
 * the layers again or hands back the cache. The drawings that hold layer data are made on first
 * use and kept under the layer's address. Redraw drops those whose layer has left the map, so it
 * must follow a removal, or a new layer at the same address could meet an old drawing.
 */
#include "map_canvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

#include <cmath>
#include <set>

#include "default_symbols.h"
#include "feature_drawing.h"
#include "guarded_call.h"
#include "memory_return.h"
#include "raster_drawing.h"

namespace quaro::desktop {

namespace {

constexpr double kWheelStep = 1.25;
constexpr int kClickTolerance = 3;  // pixels around a click that select
// Measured as Manhattan length: a move of 2 across and 1 down is 3 and still a click, 2 and 2 is 4
// and a drag.
constexpr int kDragThreshold = 4;
const QColor kBackground(255, 255, 255);

void CollectLayers(const host::LayerPtr& layer, std::set<const host::ILayer*>& live) {
  live.insert(layer.get());
  if (auto group = host::AsGroupLayer(layer)) {
    for (int i = 0; i < group->Count(); ++i) CollectLayers(group->Layer(i), live);
  }
}

}  // namespace

// Asks only the top-level layers, so a group answers for its members. A layer whose extent can't
// be read adds nothing.
host::Envelope FullExtent(const host::IMap& map) {
  host::Envelope extent;
  for (int i = 0; i < map.LayerCount(); ++i) {
    GuardedCall("reading a layer's extent", [&] { extent.Expand(map.Layer(i)->Extent()); });
  }
  return extent;
}

MapCanvas::MapCanvas(host::IMap& map, DefaultSymbols& symbols, QWidget* parent)
    : QWidget(parent), map_(map), symbols_(symbols) {
  setObjectName("mapCanvas");
  // Without tracking, Qt sends moves only while a button is down, and cursorMoved would stop
  // between drags.
  setMouseTracking(true);
  setMinimumSize(200, 150);
  setFocusPolicy(Qt::StrongFocus);
}

// Defined here because the unique_ptrs in the maps need the complete drawing types to delete them,
// and the header only declares those.
MapCanvas::~MapCanvas() = default;

void MapCanvas::Redraw() {
  std::set<const host::ILayer*> live;
  for (int i = 0; i < map_.LayerCount(); ++i) CollectLayers(map_.Layer(i), live);
  const std::size_t dropped = std::erase_if(features_, [&](const auto& entry) { return live.count(entry.first.first) == 0; }) +
                              std::erase_if(rasters_, [&](const auto& entry) { return live.count(entry.first.first) == 0; });
  // Once the caller has let the layer go too.
  if (dropped > 0) QTimer::singleShot(0, this, &ReturnFreedMemory);
  symbols_.Keep(live);
  if (!view_.IsSet()) ZoomToFullExtent();
  dirty_ = true;
  update();
}

void MapCanvas::Reload() {
  features_.clear();
  rasters_.clear();
  Redraw();
  QTimer::singleShot(0, this, &ReturnFreedMemory);
}

void MapCanvas::ZoomTo(const host::Envelope& extent) {
  showsFullExtent_ = false;
  view_.SetViewSize(size());
  view_.FitTo(extent);
  // An empty extent leaves the earlier fitted_ in place for the next resize.
  if (!extent.IsEmpty()) fitted_ = extent;
  dirty_ = true;
  update();
  emit viewChanged();
}

void MapCanvas::ZoomToFullExtent() {
  ZoomTo(FullExtent(map_));
  // Set after the call, since ZoomTo clears the flag.
  showsFullExtent_ = true;
}

void MapCanvas::ZoomBy(double factor) {
  view_.ZoomAt(QPointF(width() / 2.0, height() / 2.0), factor);
  Navigated();
}

// Ends every move made by the user. Forgetting fitted_ keeps a later resize from jumping back to
// the extent last zoomed to.
void MapCanvas::Navigated() {
  fitted_.reset();
  showsFullExtent_ = false;
  dirty_ = true;
  update();
  emit viewChanged();
}

FeatureDrawing* MapCanvas::FeatureDrawingOf(const host::ILayer& layer, host::IFeatureClass& featureClass) {
  // The lookup adds an empty slot for a new key. If making the drawing throws, the slot stays
  // empty and the next call tries again.
  auto& slot = features_[{&layer, &featureClass}];
  if (!slot) slot = std::make_unique<FeatureDrawing>(featureClass);
  return slot.get();
}

// The index is reached through the drawing in features_, which Redraw and Reload may destroy, so
// don't keep the pointer across them.
const FeatureIndex* MapCanvas::IndexOf(const host::IFeatureLayer& layer) {
  const host::FeatureClassPtr featureClass = layer.FeatureClass();
  if (!featureClass) return nullptr;
  return &FeatureDrawingOf(layer, *featureClass)->Index();
}

RasterDrawing* MapCanvas::RasterDrawingOf(const host::ILayer& layer, const std::string& path) {
  auto& slot = rasters_[{&layer, path}];
  if (!slot) slot = std::make_unique<RasterDrawing>(path);
  return slot.get();
}

void MapCanvas::DrawLayer(QPainter& painter, const host::LayerPtr& layer) {
  if (!layer->Visible()) return;
  if (auto group = host::AsGroupLayer(layer)) {
    // Index 0 is the top layer, so painting runs from the last to the first and upper layers cover
    // lower ones. A hidden group has already returned, and its members with it.
    for (int i = group->Count() - 1; i >= 0; --i) DrawLayer(painter, group->Layer(i));
  } else if (auto raster = host::AsRasterLayer(layer)) {
    auto data = raster->Raster();
    if (data && !data->Path().empty()) RasterDrawingOf(*layer, data->Path())->Draw(painter, view_);
  } else if (auto features = host::AsFeatureLayer(layer)) {
    auto featureClass = features->FeatureClass();
    if (featureClass) FeatureDrawingOf(*layer, *featureClass)->Draw(painter, view_, *features, symbols_.FillOf(*layer));
  }
}

QImage MapCanvas::RenderImage() {
  if (!dirty_ && cache_.size() == size()) return cache_;
  view_.SetViewSize(size());
  QImage image(size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(kBackground);
  if (view_.IsSet()) {
    QPainter painter(&image);
    for (int i = map_.LayerCount() - 1; i >= 0; --i) {
      const host::LayerPtr layer = map_.Layer(i);
      // A layer that can't be drawn is left out; the others still are.
      GuardedCall("drawing a layer", [&] { DrawLayer(painter, layer); });
    }
  }
  cache_ = image;
  dirty_ = false;
  return cache_;
}

void MapCanvas::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  const QImage image = RenderImage();
  // While panning, the cached image is only shifted by the drag; view_ changes on release, and the
  // layers are drawn again then. The middle button pans with any tool.
  if (pressAt_ && dragButton_ != Qt::NoButton && (tool_ == MapTool::Pan || dragButton_ == Qt::MiddleButton)) {
    painter.fillRect(rect(), kBackground);
    painter.drawImage(dragAt_ - *pressAt_, image);
    return;
  }
  painter.drawImage(0, 0, image);
  if (pressAt_ && dragButton_ == Qt::LeftButton && (dragAt_ - *pressAt_).manhattanLength() >= kDragThreshold) {
    painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(*pressAt_, dragAt_).normalized());
  }
}

void MapCanvas::resizeEvent(QResizeEvent* /*event*/) {
  view_.SetViewSize(size());
  // A view that was fitted is fitted again to the new size. One the user has moved only takes the
  // new size.
  if (fitted_) {
    view_.FitTo(*fitted_);
  } else if (!view_.IsSet()) {
    ZoomToFullExtent();
  }
  dirty_ = true;
  emit viewChanged();
}

void MapCanvas::mousePressEvent(QMouseEvent* event) {
  pressAt_ = event->position().toPoint();
  dragAt_ = *pressAt_;
  dragButton_ = event->button();
}

void MapCanvas::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (view_.IsSet()) emit cursorMoved(view_.ToMap(at));
  if (pressAt_) {
    dragAt_ = at;
    update();
  }
}

host::Envelope MapCanvas::BoxAround(QPoint a, QPoint b) const {
  QRect box = QRect(a, b).normalized();
  // A click at (100, 50) becomes the box from (97, 47) to (103, 53), since a single point would
  // rarely touch a line or a small feature.
  if ((b - a).manhattanLength() < kDragThreshold) {
    box = QRect(a - QPoint(kClickTolerance, kClickTolerance), a + QPoint(kClickTolerance, kClickTolerance));
  }
  const QPointF topLeft = view_.ToMap(box.topLeft());
  const QPointF bottomRight = view_.ToMap(box.bottomRight());
  // Pixel y grows downwards and map y upwards, so the bottom corner gives the smallest y.
  return {topLeft.x(), bottomRight.y(), bottomRight.x(), topLeft.y()};
}

void MapCanvas::mouseReleaseEvent(QMouseEvent* event) {
  if (!pressAt_) return;
  const QPoint start = *pressAt_;
  const QPoint end = event->position().toPoint();
  const Qt::MouseButton button = dragButton_;
  // The drag ends before anything is emitted, so a repaint set off by a connected slot no longer
  // shifts the image or draws the dashed box.
  pressAt_.reset();
  dragButton_ = Qt::NoButton;
  if (!view_.IsSet()) return;

  if (button == Qt::MiddleButton || (button == Qt::LeftButton && tool_ == MapTool::Pan)) {
    view_.PanByPixels(end - start);
    Navigated();
  } else if (button == Qt::LeftButton && tool_ == MapTool::ZoomIn) {
    if ((end - start).manhattanLength() < kDragThreshold) {
      view_.ZoomAt(end, 2);
    } else {
      view_.FitTo(BoxAround(start, end));
    }
    Navigated();
  } else if (button == Qt::LeftButton && tool_ == MapTool::Select) {
    emit selectRequested(BoxAround(start, end), event->modifiers());
  } else if (button == Qt::LeftButton && tool_ == MapTool::Identify) {
    // Three pixels as a map distance: at 10 units a pixel the tolerance is 30 units.
    emit identifyRequested(view_.ToMap(end), kClickTolerance * view_.UnitsPerPixel());
  }
  // Also clears the dashed box when the view itself didn't change.
  update();
}

void MapCanvas::wheelEvent(QWheelEvent* event) {
  // A usual wheel notch reports 120, so it is one step: 120 zooms by 1.25, 240 by 1.5625 and -120
  // by 0.8. Finer devices give fractions of a step.
  const double steps = event->angleDelta().y() / 120.0;
  if (steps == 0 || !view_.IsSet()) return;
  view_.ZoomAt(event->position(), std::pow(kWheelStep, steps));
  Navigated();
}

}  // namespace quaro::desktop
