#pragma once

// The check that runs before the grid is written into a set: every value
// and coefficient cell of a row that is kept must convert, so that a save
// never stops halfway through a set.

#include <optional>
#include <string>

#include "coefficients/forms/lc_grid.h"

namespace quaro::coefficients::forms {

struct UnconvertibleCell {
  int row = 0;
  int col = 0;
  std::string text;
};

// The first cell, row by row, that the save could not convert; rows that
// the save drops as empty are skipped.
std::optional<UnconvertibleCell> FirstUnconvertibleCell(const LCGrid& grid);

// What the user is told: the row, the column's header and the text.
std::string UnconvertibleCellMessage(const UnconvertibleCell& cell);

}  // namespace quaro::coefficients::forms
