#pragma once

// Simple shapes as well-known binary (little-endian), so tests and in-memory
// layers can hold real geometries that a geometry engine reads back.

#include <utility>
#include <vector>

#include "host/geometry.h"

namespace quaro::host {

Geometry MakePoint(double x, double y);
// A polygon with one ring; the ring is closed if its last point differs
// from its first. Raises an error for fewer than three distinct points.
Geometry MakePolygon(const std::vector<std::pair<double, double>>& ring);
Geometry MakeRectangle(double xmin, double ymin, double xmax, double ymax);

}  // namespace quaro::host
