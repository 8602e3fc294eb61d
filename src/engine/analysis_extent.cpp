/*
 * Clips an area to a grid, turns the clipped edges into whole column and row numbers, and turns
 * those back into coordinates. Columns count from the west edge, rows from the north edge
 * downwards.
 */
#include "engine/analysis_extent.h"

#include <algorithm>
#include <cmath>

namespace quaro::engine {

host::Envelope SnappedExtent(const host::Envelope& gridExtent, double cellSizeX, double cellSizeY,
                             const host::Envelope& area) {
  // Written as !(size > 0) so that a NaN cell size also ends here, before the divisions.
  if (area.IsEmpty() || gridExtent.IsEmpty() || !(cellSizeX > 0) || !(cellSizeY > 0) ||
      !gridExtent.Intersects(area)) {
    return gridExtent;
  }
  const double west = std::max(area.xmin, gridExtent.xmin);
  const double east = std::min(area.xmax, gridExtent.xmax);
  const double south = std::max(area.ymin, gridExtent.ymin);
  const double north = std::min(area.ymax, gridExtent.ymax);

  const double columns = std::round(gridExtent.Width() / cellSizeX);
  const double rows = std::round(gridExtent.Height() / cellSizeY);
  // A polygon that only touches a cell line still reaches the next cell, so
  // the east and south edges round outwards past a touch.
  const double firstColumn = std::clamp(std::floor((west - gridExtent.xmin) / cellSizeX), 0.0, columns);
  // With xmin 0, ten columns of 10 and an area from 20 to 40, the columns run from 2 to 5, giving
  // 20 to 50. An east edge at 100 would give 11 and is clamped to 10.
  const double lastColumn = std::clamp(std::floor((east - gridExtent.xmin) / cellSizeX) + 1, 0.0, columns);
  const double firstRow = std::clamp(std::floor((gridExtent.ymax - north) / cellSizeY), 0.0, rows);
  const double lastRow = std::clamp(std::floor((gridExtent.ymax - south) / cellSizeY) + 1, 0.0, rows);

  host::Envelope snapped;
  snapped.xmin = gridExtent.xmin + firstColumn * cellSizeX;
  snapped.xmax = gridExtent.xmin + lastColumn * cellSizeX;
  snapped.ymax = gridExtent.ymax - firstRow * cellSizeY;
  snapped.ymin = gridExtent.ymax - lastRow * cellSizeY;
  return snapped;
}

}  // namespace quaro::engine
