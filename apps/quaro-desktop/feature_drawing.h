#pragma once

// Draws a feature layer through the view: the layer's index says which
// features meet the view; a feature smaller than two pixels is drawn from
// its box alone (a few pixels of its fill), the others from their shapes,
// read from the layer for this drawing and let go after it. Polygons are
// filled from the layer's class-breaks renderer (the layer's default fill
// when it has none; the "No data" symbol for a value that no class covers),
// and selected features are outlined in the selection colour, over the
// others.

#include <QColor>
#include <QPainterPath>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "feature_index.h"
#include "host/layer.h"
#include "view_transform.h"

class QPainter;

namespace quaro::desktop {

// The first layer's default fill (see DefaultSymbols).
inline const QColor kDefaultFill(230, 204, 160, 160);
inline const QColor kOutline(90, 90, 90);
inline const QColor kSelectionColor(0, 255, 255);

class FeatureDrawing {
 public:
  // Reads the index of the feature class.
  explicit FeatureDrawing(host::IFeatureClass& featureClass);

  // defaultFill: for a layer without a renderer.
  void Draw(QPainter& painter, const ViewTransform& view, const host::IFeatureLayer& layer, const QColor& defaultFill);
  std::size_t ShapeCount() const { return index_.Size(); }
  const FeatureIndex& Index() const { return index_; }
  // How many shapes the last drawing read from the layer.
  std::size_t ShapesReadByLastDraw() const { return shapesRead_; }

 private:
  // The renderer field's value of each indexed feature (NaN for none),
  // read once per field.
  const std::vector<double>& ValuesOf(const std::string& field);
  QColor FillOf(std::size_t i, const std::optional<host::ClassBreaksRenderer>& renderer, const QColor& defaultFill);

  host::IFeatureClass& featureClass_;
  FeatureIndex index_;
  bool polygons_ = false;
  std::string valuesField_;
  std::vector<double> values_;
  std::size_t shapesRead_ = 0;
};

// A filled or stroked path in map coordinates from well-known binary;
// empty for a geometry it can't read.
QPainterPath PathFromWkb(const std::vector<std::uint8_t>& wkb, bool& filled);

}  // namespace quaro::desktop
