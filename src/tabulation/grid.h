// The grid that cells are placed on: a north-up grid of columns and rows.
//
// Origin at the upper-left corner, cell sizes, columns and rows: everything
// the rasterizer and the tabulation need to place cells.

#pragma once

#include <cmath>
#include <cstdint>

namespace quaro::tabulation {

struct Grid {
  double originX = 0;  // left edge
  double originY = 0;  // top edge
  double cellWidth = 0;   // > 0
  double cellHeight = 0;  // > 0, rows go south
  int columns = 0;
  int rows = 0;

  double CellArea() const { return std::fabs(cellWidth * cellHeight); }
  std::int64_t CellCount() const { return static_cast<std::int64_t>(columns) * rows; }
  double CentreX(int column) const { return originX + (column + 0.5) * cellWidth; }
  double CentreY(int row) const { return originY - (row + 0.5) * cellHeight; }
  bool operator==(const Grid&) const = default;
};

}  // namespace quaro::tabulation
