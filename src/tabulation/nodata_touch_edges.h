// The no-data touch edges: whether a polygon edge meets the closed square of a cell, exactly.
//
// The tests are exact, in the world coordinates of the edge and of the
// squares (corners placed as GDAL places them from the geotransform), so
// that an edge lying exactly on a cell border, or passing exactly through a
// corner, meets the cell.

#pragma once

#include <algorithm>
#include <cmath>

#include "tabulation/grid.h"
#include "tabulation/zone_polygons.h"

namespace quaro::tabulation {

// -1, 0 or 1: the side of c from the directed line a -> b (1: to the left),
// exactly, whatever the rounding of the plain formula.
int OrientationSign(PixelPoint a, PixelPoint b, PixelPoint c);

// Whether the segment a-b (world coordinates) meets the closed square of
// cell (column, row) of the grid.
bool SegmentMeetsCell(PixelPoint a, PixelPoint b, const Grid& grid, int column, int row);

// Pixel coordinates are rounded; cells this close to a segment are handed
// to the exact test too.
inline constexpr double kPixelSlack = 1.0e-6;

// Calls visit(row, column) for every cell within rows [row0, rowEnd) and
// columns [column0, columnEnd) whose closed square comes within the slack
// of the segment a-b (pixel coordinates), row by row. Stops as soon as
// visit returns true, and then returns true. A row's cells are visited
// only when rowMayMeet(row, first, last) holds for their columns.
template <class Visit, class RowFilter>
bool VisitCellsNearSegment(PixelPoint a, PixelPoint b, int row0, int rowEnd, int column0, int columnEnd,
                           Visit&& visit, RowFilter&& rowMayMeet) {
  if (a.y > b.y) std::swap(a, b);
  const double top = std::floor(a.y - kPixelSlack), bottom = std::floor(b.y + kPixelSlack);
  if (!(bottom >= row0) || !(top < rowEnd)) return false;  // also NaN
  const int first = top < row0 ? row0 : static_cast<int>(top);
  const int last = bottom >= rowEnd ? rowEnd - 1 : static_cast<int>(bottom);
  const double dy = b.y - a.y;
  for (int row = first; row <= last; ++row) {
    // The part of the segment within the row's band, widened by the slack.
    double x0 = a.x, x1 = b.x;
    if (dy > 0) {
      const double t0 = std::clamp((row - kPixelSlack - a.y) / dy, 0.0, 1.0);
      const double t1 = std::clamp((row + 1 + kPixelSlack - a.y) / dy, 0.0, 1.0);
      x0 = a.x + t0 * (b.x - a.x);
      x1 = a.x + t1 * (b.x - a.x);
    }
    if (x0 > x1) std::swap(x0, x1);
    const double left = std::floor(x0 - kPixelSlack), right = std::floor(x1 + kPixelSlack);
    if (!(right >= column0) || !(left < columnEnd)) continue;
    const int from = left < column0 ? column0 : static_cast<int>(left);
    const int to = right >= columnEnd ? columnEnd - 1 : static_cast<int>(right);
    if (!rowMayMeet(row, from, to)) continue;
    for (int column = from; column <= to; ++column)
      if (visit(row, column)) return true;
  }
  return false;
}

template <class Visit>
bool VisitCellsNearSegment(PixelPoint a, PixelPoint b, int row0, int rowEnd, int column0, int columnEnd,
                           Visit&& visit) {
  return VisitCellsNearSegment(a, b, row0, rowEnd, column0, columnEnd, visit, [](int, int, int) { return true; });
}

}  // namespace quaro::tabulation
