#pragma once

// A north-up grid: origin at the upper-left corner, cell sizes, columns and
// rows. Everything the rasterizer and the tabulation need to place cells.

#include <cmath>
#include <cstdint>

#include "host/types.h"

namespace quaro::host::gdal {

struct Grid {
  double originX = 0;  // left edge
  double originY = 0;  // top edge
  double cellWidth = 0;   // > 0
  double cellHeight = 0;  // > 0, rows go south
  int columns = 0;
  int rows = 0;

  Envelope Extent() const {
    return {originX, originY - rows * cellHeight, originX + columns * cellWidth, originY};
  }
  double CellArea() const { return std::fabs(cellWidth * cellHeight); }
  std::int64_t CellCount() const { return static_cast<std::int64_t>(columns) * rows; }
  double CentreX(int column) const { return originX + (column + 0.5) * cellWidth; }
  double CentreY(int row) const { return originY - (row + 0.5) * cellHeight; }
  bool operator==(const Grid&) const = default;
};

}  // namespace quaro::host::gdal
