#pragma once

// The check that runs before the grid is written into a set. Typing is
// checked key by key, but text can also arrive by pasting or be left
// empty in the current cell; every value and coefficient of a row that is
// kept must convert, and every coefficient must lie from 0 to 100, so that
// a save never stops halfway through a set nor stores a wrong coefficient.

#include <optional>
#include <string>

#include "coefficients/forms/lc_grid.h"

namespace quaro::coefficients::forms {

struct RefusedCell {
  int row = 0;
  int col = 0;
  std::string text;
  bool outOfRange = false;  // a number, but not from 0 to 100
  int repeatsRow = 0;       // a class value that this earlier row holds already
  bool controlCharacter = false;  // a name the store can't carry
};

// The first refused cell, row by row; rows that the save drops as empty
// are skipped. A class value given twice in the set is refused where it
// comes the second time.
std::optional<RefusedCell> FirstRefusedCell(const LCGrid& grid);

// What the user is told: the row, the column's header, the text and why.
std::string RefusedCellMessage(const RefusedCell& cell);

}  // namespace quaro::coefficients::forms
