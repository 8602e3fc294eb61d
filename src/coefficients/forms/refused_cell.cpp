/*
 * Decides which texts the grid's cells may hold and finds the first one that may not stand.
 * CellRefusal judges a text by its column alone; FirstRefusedCell applies it across the grid and
 * adds the one check that needs several rows, repeated class values. RefusedCellMessage puts the
 * result into words.
 */
#include "coefficients/forms/refused_cell.h"

#include <map>

#include "coefficients/forms/editor_texts.h"
#include "coefficients/forms/lc_grid_routines.h"
#include "coefficients/text_encoding.h"
#include "util/error.h"
#include "util/number_text.h"

namespace quaro::coefficients::forms {
namespace {

bool FitsInt32(std::string_view text) {
  try {
    TextToInt32(text);
    return true;
  } catch (const Error&) {
    return false;
  }
}

}  // namespace

const char* CellRefusal(int col, std::string_view text) {
  if (col == LCGrid::kValueCol) {
    // A fraction would be rounded silently on saving; either separator counts.
    bool whole = text.find_first_of(".,") == std::string_view::npos;
    return whole && HoldsNumber(text) && FitsInt32(text) ? nullptr : texts::kClassValueInvalid;
  }
  if (col == LCGrid::kNameCol) return HoldsControlCharacter(text) ? texts::kClassNameControl : nullptr;
  if (col > LCGrid::kNameCol && col <= LCGrid::kLastCol) {
    std::optional<double> value = ParseNumber(text);
    if (!value) return texts::kCoefficientNotNumeric;
    // Both ends are allowed: 0 and 100 pass, 100.5 is refused.
    return *value >= 0 && *value <= 100 ? nullptr : texts::kCoefficientOutOfRange;
  }
  return nullptr;
}

std::optional<RefusedCell> FirstRefusedCell(const LCGrid& grid) {
  std::map<std::int32_t, int> rowOfValue;
  for (int r = 1; r < grid.Rows(); ++r) {
    if (IsEmptyGridRow(grid, r)) continue;
    for (int c = 1; c < LCGrid::kCols; ++c) {
      std::string text = grid.Text(r, c);
      if (const char* reason = CellRefusal(c, text)) return RefusedCell{r, c, text, reason, 0};
    }
    const std::string value = grid.Text(r, LCGrid::kValueCol);
    // CellRefusal has already passed this value, so the conversion does not throw. The keys are
    // numbers, so two spellings of one value still collide. With 7 in rows 1 and 3, emplace fails
    // at row 3 and first->second is 1.
    auto [first, added] = rowOfValue.emplace(TextToInt32(value), r);
    if (!added) return RefusedCell{r, LCGrid::kValueCol, value, texts::kClassValueRepeated, first->second};
  }
  return std::nullopt;
}

std::string RefusedCellMessage(const RefusedCell& cell) {
  // Data rows start at 1, which leaves 0 free to mean no repeat.
  const std::string earlier = cell.repeatsRow ? ", which row " + std::to_string(cell.repeatsRow) + " holds already" : "";
  return std::string(cell.reason) + texts::kCrLf + " Nothing was saved: row " + std::to_string(cell.row) +
         ", column '" + LCGridHeader(cell.col) + "' holds '" + cell.text + "'" + earlier + ".";
}

}  // namespace quaro::coefficients::forms
