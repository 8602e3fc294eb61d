// The grid's row pop-up menu: add, insert and delete rows.

#include <QSignalBlocker>
#include <QTableWidget>

#include "coefficients/forms/blank_trim.h"
#include "coefficients/forms/editor_texts.h"
#include "coefficients/forms/frm_is_model_props.h"
#include "errors/trap.h"
#include "ui/prompts.h"
#include "util/number_text.h"

namespace quaro::coefficients::forms {
namespace {

// Starts at column 1, so the row number in column 0 stays with its position while the contents
// move.
void CopyDataCells(LCGrid& grid, int from, int to) {
  for (int c = 1; c < LCGrid::kCols; ++c) grid.SetText(to, c, grid.Text(from, c));
}

}  // namespace

// Uses the same values that RowHoldsData takes for no data, so an untouched new row can be deleted
// without a question.
void frmISModelProps::FillNewRow(int row) {
  for (int c = 1; c < LCGrid::kCols; ++c) grid_.SetText(row, c, c == LCGrid::kNameCol ? "" : "0");
}

bool frmISModelProps::RowHoldsData(int row) const {
  if (!TrimBlanks(grid_.Text(row, LCGrid::kNameCol)).empty()) return true;
  // The number cells are compared as text: "0.0" or a blank counts as data, only "0" doesn't.
  for (int c = 1; c < LCGrid::kCols; ++c)
    if (c != LCGrid::kNameCol && grid_.Text(row, c) != "0") return true;
  return false;
}

void frmISModelProps::MnuFGridAddRow_Click() {
  Reporting({"MnuFGridAddRow_Click", texts::kEditorModule}, [&] {
    RecordStep();
    int col = std::max(grid_.Col(), 1);
    {
      QSignalBlocker quiet(grdLCDef_);
      grid_.SetRows(grid_.Rows() + 1);
    }
    int row = grid_.LastRow();
    grid_.SetText(row, 0, FormatInteger(row));
    FillNewRow(row);
    // The row has to be numbered and filled before this move: entering a cell records a step, and
    // a half-made row would become a step of its own.
    MoveCurrent(row, col);
    IsCellVisible();
    SetModified();
    RecordStep();
  });
}

void frmISModelProps::MnuFGridInsRow_Click() {
  Reporting({"MnuFGridInsRow_Click", texts::kEditorModule}, [&] {
    int current = grid_.Row();
    if (current < 1) {
      MnuFGridAddRow_Click();
      return;
    }
    HideEditBox();
    RecordStep();
    {
      QSignalBlocker quiet(grdLCDef_);
      grid_.SetRows(grid_.Rows() + 1);
    }
    int last = grid_.LastRow();
    grid_.SetText(last, 0, FormatInteger(last));
    // Runs from the bottom up so that each row is read before it is overwritten. With current 3
    // and last 5, row 4 goes to 5, then 3 to 4, and row 3 is free for the new texts.
    for (int r = last; r > current; --r) CopyDataCells(grid_, r - 1, r);
    FillNewRow(current);
    // Esc on the current cell should bring back what the new row shows.
    rememberedText_ = grid_.Text(current, grid_.Col());
    SetModified();
    RecordStep();
  });
}

void frmISModelProps::MnuFGridDelRow_Click() {
  Reporting({"MnuFGridDelRow_Click", texts::kEditorModule}, [&] {
    SetModified();
    int current = grid_.Row();
    if (!grid_.HasDataRows() || current < 1) return;
    if (RowHoldsData(current)) {
      ui::Answer answer = prompts_.Message(
          texts::kDeleteRowStart + FormatInteger(current) + texts::kDeleteRowEnd, texts::kStyleYesNo,
          texts::kDeleteRowTitle);
      if (answer != ui::Answer::Yes) return;
    }
    HideEditBox();
    RecordStep();
    int last = grid_.LastRow();
    // The current cell leaves the last row while that row still exists; with a single row left
    // there is nowhere to go, so the grid ends up without a current cell.
    if (current == last) {
      if (current > 1) MoveCurrent(current - 1, grid_.Col());
      else ResetCurrent(0, 0);
    } else {
      // Runs from the top down, the reverse of inserting: with current 3 and last 5, row 4 goes to
      // 3, then 5 to 4, and the spare last row is cut off below.
      for (int r = current + 1; r <= last; ++r) CopyDataCells(grid_, r, r - 1);
      rememberedText_ = grid_.Text(current, grid_.Col());
    }
    {
      QSignalBlocker quiet(grdLCDef_);
      grid_.SetRows(grid_.Rows() - 1);
    }
    RecordStep();
  });
}

}  // namespace quaro::coefficients::forms
