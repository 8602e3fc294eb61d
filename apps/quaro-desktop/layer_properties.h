#pragma once

// What Layer > Properties shows of a layer: where its data comes from, its
// coordinate system, how many features (or cells) it holds and its extent.

#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "host/layer.h"

namespace quaro::desktop {

struct LayerProperties {
  QString name;
  QString kind;        // "Feature layer", "Raster layer", "Group layer"
  QString source;      // the file, and the layer inside it when it has several
  QString coordinateSystem;  // its name, with the authority's code when it has one
  std::optional<std::int64_t> featureCount;
  QString geometry;    // "Polygon", "Polyline", ...
  std::optional<std::pair<int, int>> cells;  // columns, rows
  std::optional<std::pair<double, double>> cellSize;
  host::Envelope extent;
  bool degrees = false;  // the coordinate system's unit

  // Caption and text, in the order the window lists them.
  std::vector<std::pair<QString, QString>> Rows() const;
};

// Raises when the layer's data can't be read.
LayerProperties DescribeLayer(const host::ILayer& layer);

// A coordinate of an extent as the window writes it: fixed, with as many
// decimals as the units need (three for metres and feet, eight for degrees).
QString CoordinateText(double value, bool degrees);

}  // namespace quaro::desktop
