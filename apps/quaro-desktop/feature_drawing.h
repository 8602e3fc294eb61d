#pragma once

// Draws a feature layer: its shapes are read once through the layer's
// feature class and kept as painter paths in map coordinates; polygons are
// filled from the layer's class-breaks renderer (the layer's default fill
// when it has none; the "No data" symbol for a value that no class covers),
// and selected features are outlined in the selection colour.

#include <QColor>
#include <QPainterPath>
#include <QRectF>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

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
  // Reads every shape of the feature class.
  explicit FeatureDrawing(host::IFeatureClass& featureClass);

  // defaultFill: for a layer without a renderer.
  void Draw(QPainter& painter, const ViewTransform& view, const host::IFeatureLayer& layer, const QColor& defaultFill);
  std::size_t ShapeCount() const { return shapes_.size(); }

 private:
  struct Shape {
    std::int64_t oid = -1;
    QPainterPath path;
    QRectF bounds;
    bool filled = false;  // polygons are filled, lines and points only stroked
  };

  // The renderer field's values by object id, read once per field.
  const std::map<std::int64_t, double>& ValuesOf(const std::string& field);
  QColor FillOf(const Shape& shape, const std::optional<host::ClassBreaksRenderer>& renderer, const QColor& defaultFill);

  host::IFeatureClass& featureClass_;
  std::vector<Shape> shapes_;
  std::map<std::string, std::map<std::int64_t, double>> values_;
};

// A filled or stroked path in map coordinates from well-known binary;
// empty for a geometry it can't read.
QPainterPath PathFromWkb(const std::vector<std::uint8_t>& wkb, bool& filled);

}  // namespace quaro::desktop
