#include "coefficients/forms/refused_cell.h"

#include <map>

#include "coefficients/forms/lc_grid_routines.h"
#include "coefficients/text_encoding.h"
#include "util/error.h"
#include "util/number_text.h"

namespace quaro::coefficients::forms {
namespace {

std::optional<RefusedCell> Check(const LCGrid& grid, int row, int col) {
  std::string text = grid.Text(row, col);
  if (col == LCGrid::kNameCol) {
    if (!HoldsControlCharacter(text)) return std::nullopt;
    return RefusedCell{row, col, text, false, 0, true};
  }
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
  std::map<std::int32_t, int> rowOfValue;
  for (int r = 1; r < grid.Rows(); ++r) {
    if (IsEmptyGridRow(grid, r)) continue;
    for (int c = 1; c < LCGrid::kCols; ++c) {
      if (std::optional<RefusedCell> refused = Check(grid, r, c)) return refused;
    }
    std::string value = grid.Text(r, LCGrid::kValueCol);
    auto [first, added] = rowOfValue.emplace(TextToInt32(value), r);
    if (!added) return RefusedCell{r, LCGrid::kValueCol, value, false, first->second};
  }
  return std::nullopt;
}

std::string RefusedCellMessage(const RefusedCell& cell) {
  std::string why = cell.repeatsRow       ? "', which row " + std::to_string(cell.repeatsRow) + " holds already."
                    : cell.controlCharacter ? std::string("', which holds a control character.")
                    : cell.outOfRange       ? std::string("', which is not between 0 and 100.")
                                            : std::string("', which is not a number.");
  return "Nothing was saved: row " + std::to_string(cell.row) + ", column '" + LCGridHeader(cell.col) + "' holds '" +
         cell.text + why;
}

}  // namespace quaro::coefficients::forms
