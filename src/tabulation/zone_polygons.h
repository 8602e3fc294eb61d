// Zone polygons: rings in the pixel coordinates of the grid, each polygon with its zone.
//
// Pixel coordinates: x to the east, y to the south, cell (c, r) spanning
// [c, c+1) x [r, r+1).

#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "tabulation/grid.h"

namespace quaro::tabulation {

struct PixelPoint {
  double x;
  double y;
};

// Pixel coordinates as GDAL's inverse geotransform computes them, so that
// points lying exactly on cell centres land on the same side as in GDAL.
class PixelTransform {
 public:
  explicit PixelTransform(const Grid& grid)
      : offsetX_(-grid.originX / grid.cellWidth),
        scaleX_(1.0 / grid.cellWidth),
        offsetY_(-grid.originY / -grid.cellHeight),
        scaleY_(1.0 / -grid.cellHeight) {}
  PixelPoint operator()(double x, double y) const { return {offsetX_ + x * scaleX_, offsetY_ + y * scaleY_}; }

 private:
  double offsetX_, scaleX_, offsetY_, scaleY_;
};

// One polygon (a multipolygon gives one per part): its outer ring and
// holes, filled together by the even-odd rule.
struct ZonePolygon {
  std::uint32_t zone = 0;  // zone index, the row id less one
  std::vector<PixelPoint> points;
  // Per point, the first row whose centre lies at or south of it: an edge
  // crosses the centre lines of rows [row(a), row(b)) between its ends.
  std::vector<std::int32_t> pointRows;
  std::vector<std::uint32_t> ringEnds;  // one past each ring's last point
  std::vector<double> ringTops;         // each ring's smallest y
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
};

// The first row r with r + 0.5 >= y (exact: y - 0.5 is exact for the
// coordinates of any grid GDAL can hold), clamped far outside any grid.
inline std::int32_t FirstRowAtOrSouthOf(double y) {
  const double row = std::ceil(y - 0.5);
  if (!(row > -1.0e9)) return -1000000000;  // also NaN
  if (row > 1.0e9) return 1000000000;
  return static_cast<std::int32_t>(row);
}

// Adds a ring's next vertex to the polygon, growing its envelope.
inline void AppendVertex(ZonePolygon& polygon, PixelPoint p) {
  if (polygon.points.empty()) {
    polygon.minX = polygon.maxX = p.x;
    polygon.minY = polygon.maxY = p.y;
  }
  polygon.minX = std::min(polygon.minX, p.x);
  polygon.maxX = std::max(polygon.maxX, p.x);
  polygon.minY = std::min(polygon.minY, p.y);
  polygon.maxY = std::max(polygon.maxY, p.y);
  polygon.points.push_back(p);
  polygon.pointRows.push_back(FirstRowAtOrSouthOf(p.y));
}

// The polygons in feature order: a later feature overwrites an earlier one.
struct ZonePolygons {
  Grid grid;
  std::vector<ZonePolygon> polygons;
};

}  // namespace quaro::tabulation
