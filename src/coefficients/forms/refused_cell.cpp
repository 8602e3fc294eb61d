#include "coefficients/forms/unconvertible_cell.h"

#include "coefficients/forms/lc_grid_routines.h"
#include "util/error.h"
#include "util/number_text.h"

namespace quaro::coefficients::forms {
namespace {

bool Converts(const std::string& text, int col) {
  try {
    if (col == LCGrid::kValueCol) TextToInt32(text);
    else TextToSingle(text);
    return true;
  } catch (const Error&) {
    return false;
  }
}

}  // namespace

std::optional<UnconvertibleCell> FirstUnconvertibleCell(const LCGrid& grid) {
  for (int r = 1; r < grid.Rows(); ++r) {
    if (IsEmptyGridRow(grid, r)) continue;
    for (int c = 1; c < LCGrid::kCols; ++c) {
      if (c == LCGrid::kNameCol) continue;
      std::string text = grid.Text(r, c);
      if (!Converts(text, c)) return UnconvertibleCell{r, c, text};
    }
  }
  return std::nullopt;
}

std::string UnconvertibleCellMessage(const UnconvertibleCell& cell) {
  return "Nothing was saved: row " + std::to_string(cell.row) + ", column '" + LCGridHeader(cell.col) + "' holds '" +
         cell.text + "', which is not a number.";
}

}  // namespace quaro::coefficients::forms
