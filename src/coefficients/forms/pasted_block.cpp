/*
 * Turns clipboard text into a block of cells and lays that block onto a copy of the grid state.
 * SplitPastedText walks the text with a single position that ReadCell moves to the end of each
 * cell; PasteBlock then checks and writes cell by cell. A refusal hands back the grid as it came
 * in, with no rows added. The state's rows are data rows only, so data row r is at index r - 1.
 */
#include "coefficients/forms/pasted_block.h"

#include <algorithm>

#include "coefficients/forms/blank_trim.h"
#include "coefficients/forms/editor_texts.h"
#include "coefficients/forms/lc_grid_routines.h"
#include "coefficients/forms/refused_cell.h"
#include "util/number_text.h"

namespace quaro::coefficients::forms {
namespace {

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// Reads one cell from `at` up to (not over) the tab or line end after it.
std::string ReadCell(std::string_view text, std::size_t& at) {
  std::string cell;
  std::size_t i = at;
  // A quote opens a quoted cell only as its first character. Inside, tabs and line ends are plain
  // text and a doubled quote stands for one, so "a""b" reads as a"b.
  if (i < text.size() && text[i] == '"') {
    bool closed = false;
    for (++i; i < text.size(); ++i) {
      if (text[i] != '"') {
        cell += text[i];
      } else if (i + 1 < text.size() && text[i + 1] == '"') {
        cell += '"';
        ++i;
      } else {
        ++i;
        closed = true;
        break;
      }
    }
    // An opening quote that never closes was part of the text after all.
    if (!closed) {
      // Starts over and takes the opening quote as a plain character, so the cell ends at the
      // first tab or line end instead of swallowing the rest of the text.
      cell.clear();
      i = at;
    }
  }
  while (i < text.size() && text[i] != '\t' && !IsLineEnd(text[i])) cell += text[i++];
  at = i;
  return cell;
}

GridState::Row AddedRow(std::size_t number) {
  GridState::Row row;
  row[0] = FormatInteger(static_cast<std::int64_t>(number));
  for (int c = 1; c < LCGrid::kCols; ++c) row[static_cast<std::size_t>(c)] = c == LCGrid::kNameCol ? "" : "0";
  return row;
}

}  // namespace

bool IsBlockText(std::string_view text) { return text.find_first_of("\t\r\n") != std::string_view::npos; }

TextBlock SplitPastedText(std::string_view text) {
  TextBlock block;
  std::vector<std::string> line;
  std::size_t at = 0;
  while (at < text.size()) {
    line.push_back(ReadCell(text, at));
    if (at == text.size()) break;
    if (text[at] == '\t') {
      ++at;
      // A tab at the very end has an empty cell after it that the loop would miss: "a" and a tab
      // make two cells.
      if (at == text.size()) line.emplace_back();
      continue;
    }
    if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
    ++at;
    block.push_back(std::move(line));
    line.clear();
  }
  // Text without a final line end leaves its last line here. The trimming below drops only lines
  // of a single empty cell, so a last line of bare tabs stays a row.
  if (!line.empty()) block.push_back(std::move(line));
  while (!block.empty() && block.back().size() == 1 && block.back().front().empty()) block.pop_back();
  return block;
}

PasteOutcome PasteBlock(const GridState& grid, int row, int col, const TextBlock& block) {
  PasteOutcome outcome{grid, {}, 0};
  if (block.empty()) return outcome;
  std::size_t width = 0;
  for (const std::vector<std::string>& line : block) width = std::max(width, line.size());
  // From column 3 the room is 5 - 3 + 1 = 3 cells.
  int room = LCGrid::kLastCol - col + 1;
  if (static_cast<int>(width) > room) {
    outcome.refusal = "Nothing was pasted: the pasted text is " + std::to_string(width) +
                      " cells wide, but from column '" + LCGridHeader(col) + "' on the grid has room for " +
                      std::to_string(room) + ".";
    return outcome;
  }
  GridState& pasted = outcome.grid;
  // A block of 3 lines at row 2 needs 1 + 3 = 4 rows, so a grid of 2 gets 2 more. row must be at
  // least 1, since row - 1 becomes an unsigned index.
  std::size_t lastRow = static_cast<std::size_t>(row - 1) + block.size();
  while (pasted.rows.size() < lastRow) {
    pasted.rows.push_back(AddedRow(pasted.rows.size() + 1));
    ++outcome.rowsAdded;
  }
  for (std::size_t i = 0; i < block.size(); ++i) {
    std::size_t r = static_cast<std::size_t>(row - 1) + i;
    GridState::Row& target = pasted.rows[r];
    // Runs to the widest line, so a shorter line also overwrites the cells it lacks, with "0" or
    // an empty name.
    for (std::size_t j = 0; j < width; ++j) {
      int c = col + static_cast<int>(j);
      std::string text = j < block[i].size() ? block[i][j] : std::string();
      if (c != LCGrid::kNameCol && IsBlank(text)) text = "0";
      if (const char* reason = CellRefusal(c, text)) {
        // Replacing the whole outcome throws away the cells already laid in. target refers to the
        // replaced grid, so it must not be used after this.
        outcome = PasteOutcome{grid, std::string(reason) + texts::kCrLf + " Nothing was pasted: row " +
                                         std::to_string(r + 1) + ", column '" + LCGridHeader(c) + "' would hold '" +
                                         text + "' (line " + std::to_string(i + 1) + ", cell " +
                                         std::to_string(j + 1) + " of the pasted text).",
                               0};
        return outcome;
      }
      target[static_cast<std::size_t>(c)] = std::move(text);
    }
    if (target[0].empty()) target[0] = FormatInteger(static_cast<std::int64_t>(r + 1));
  }
  return outcome;
}

}  // namespace quaro::coefficients::forms
