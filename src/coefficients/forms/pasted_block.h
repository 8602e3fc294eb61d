#pragma once

// A block of rows and columns pasted from a spreadsheet: the clipboard's
// tab-separated text, and the grid it makes when laid onto the grid from
// a cell on. Nothing here touches a widget, so the whole paste is worked
// out (and refused, naming the first bad cell) before the grid changes.

#include <string>
#include <string_view>
#include <vector>

#include "coefficients/forms/grid_state.h"

namespace quaro::coefficients::forms {

using TextBlock = std::vector<std::vector<std::string>>;

// True when the text is more than one cell's text: it holds a tab or a
// line end (a spreadsheet ends even a single copied cell with one).
bool IsBlockText(std::string_view text);

// Splits the text the way spreadsheets put cells on the clipboard: cells
// separated by tabs, rows by CR LF, LF or CR; a cell that holds a tab, a
// line end or a double quote comes in double quotes, with "" for a quote.
// Empty lines at the end (the final line end) are no rows.
TextBlock SplitPastedText(std::string_view text);

struct PasteOutcome {
  GridState grid;       // the grid with the block laid in, when accepted
  std::string refusal;  // why nothing was pasted; empty when accepted
  int rowsAdded = 0;
};

// Lays the block onto the grid with its first cell at (row, col), data
// row and column numbers counted from 1. Rows are added at the end as Add
// a Row makes them (their number, "0" for the numbers and an empty name),
// and every row the block reaches gets its number. Each cell is taken as
// typing it and leaving the cell would leave it: an empty number cell
// becomes "0"; the first cell that typing would mark as wrong refuses
// the whole paste, naming its row, column, text and why.
PasteOutcome PasteBlock(const GridState& grid, int row, int col, const TextBlock& block);

}  // namespace quaro::coefficients::forms
