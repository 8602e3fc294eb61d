#pragma once

// Which texts a grid cell may hold. One rule serves typing (the cell is
// marked in place), pasting (the paste is refused) and Apply (nothing is
// saved), so that a text is never accepted by one and refused by another,
// and a save never stops halfway through a set nor stores a wrong
// coefficient.

#include <optional>
#include <string>
#include <string_view>

#include "coefficients/forms/lc_grid.h"

namespace quaro::coefficients::forms {

// Why the text can't stand in that column (one of the editor's "Invalid
// value entered" messages), or nullptr when it can. Row numbers and any
// column outside 1..5 take any text.
const char* CellRefusal(int col, std::string_view text);

struct RefusedCell {
  int row = 0;
  int col = 0;
  std::string text;
  const char* reason = nullptr;
  int repeatsRow = 0;  // a class value that this earlier row holds already
};

// The first refused cell, row by row; rows that the save drops as empty
// are skipped. A class value given twice in the set is refused where it
// comes the second time.
std::optional<RefusedCell> FirstRefusedCell(const LCGrid& grid);

// What Apply tells the user: why, then the row, the column's header and
// the text.
std::string RefusedCellMessage(const RefusedCell& cell);

}  // namespace quaro::coefficients::forms
