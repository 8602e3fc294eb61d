#include "coefficients/forms/refused_cell.h"

#include "coefficients/forms/lc_grid_routines.h"
#include "util/error.h"
#include "util/number_text.h"

namespace quaro::coefficients::forms {
namespace {

std::optional<RefusedCell> Check(const LCGrid& grid, int row, int col) {
  std::string text = grid.Text(row, col);
  try {
    if (col == LCGrid::kValueCol) {
      TextToInt32(text);
      return std::nullopt;
    }
    float value = TextToSingle(text);
    if (value >= 0 && value <= 100) return std::nullopt;
    return RefusedCell{row, col, text, true};
  } catch (const Error&) {
    return RefusedCell{row, col, text, false};
  }
}

}  // namespace

std::optional<RefusedCell> FirstRefusedCell(const LCGrid& grid) {
  for (int r = 1; r < grid.Rows(); ++r) {
    if (IsEmptyGridRow(grid, r)) continue;
    for (int c = 1; c < LCGrid::kCols; ++c) {
      if (c == LCGrid::kNameCol) continue;
      if (std::optional<RefusedCell> refused = Check(grid, r, c)) return refused;
    }
  }
  return std::nullopt;
}

std::string RefusedCellMessage(const RefusedCell& cell) {
  return "Nothing was saved: row " + std::to_string(cell.row) + ", column '" + LCGridHeader(cell.col) + "' holds '" +
         cell.text + (cell.outOfRange ? "', which is not between 0 and 100." : "', which is not a number.");
}

}  // namespace quaro::coefficients::forms
