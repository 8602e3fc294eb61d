#pragma once

// The texts of the grid's data rows, row numbers included: what an undo
// step brings back and what a paste is worked out on before it is shown.

#include <array>
#include <string>
#include <vector>

#include "coefficients/forms/lc_grid.h"

namespace quaro::coefficients::forms {

struct GridState {
  using Row = std::array<std::string, LCGrid::kCols>;
  std::vector<Row> rows;  // data row r at rows[r - 1]

  bool operator==(const GridState&) const = default;
};

GridState CaptureGrid(const LCGrid& grid);

// Gives the grid exactly these data rows. The caller keeps the table's
// signals off and sets the current cell afterwards.
void RestoreGrid(LCGrid& grid, const GridState& state);

// Where two states first differ: the data row and column, or the row and
// column 0 when rows were added or removed there (the cells of every row
// below moved) or only a row number differs. {0, 0} when they are equal.
struct GridPlace {
  int row = 0;
  int col = 0;
  bool operator==(const GridPlace&) const = default;
};
GridPlace FirstDifference(const GridState& a, const GridState& b);

}  // namespace quaro::coefficients::forms
