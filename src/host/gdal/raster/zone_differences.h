#pragma once

// The zones' shapes less the shapes of excluded polygons, for a tabulation
// by fractions: there the later scenarios' polygons take their exact parts
// of cells away from a scenario's, which no burning order can do.

#include <cstdint>
#include <memory>
#include <vector>

#include "host/geometry.h"
#include "host/layer.h"

namespace quaro::host::gdal {

class ExcludedShapes {
 public:
  // Reads every polygon of the classes once.
  explicit ExcludedShapes(const std::vector<FeatureClassPtr>& excluded);
  ~ExcludedShapes();
  ExcludedShapes(const ExcludedShapes&) = delete;
  ExcludedShapes& operator=(const ExcludedShapes&) = delete;

  // The shape less every excluded polygon, as well-known binary (the shape
  // itself where none meets it); empty when nothing is left.
  std::vector<std::uint8_t> Subtract(const Geometry& shape);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace quaro::host::gdal
