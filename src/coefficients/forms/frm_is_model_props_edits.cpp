// Undo, redo and paste of the coefficient grid. Every change of the grid
// is a step of the history: one cell's edit (from the first key to leaving
// the cell), one row command, one paste.

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <algorithm>

#include "coefficients/forms/editor_texts.h"
#include "coefficients/forms/frm_is_model_props.h"
#include "coefficients/forms/pasted_block.h"
#include "errors/trap.h"
#include "ui/prompts.h"

namespace quaro::coefficients::forms {

void frmISModelProps::RecordStep() {
  history_.Record(CaptureGrid(grid_));
  UpdateEditActions();
}

void frmISModelProps::ResetHistory() {
  history_.Reset(CaptureGrid(grid_));
  UpdateEditActions();
}

void frmISModelProps::UpdateEditActions() {
  // An edit in progress is a step that Undo takes back, and it ends what
  // Redo could bring back.
  bool pending = !txtActiveCell_->isHidden() && txtActiveCell_->text().toStdString() != rememberedText_;
  bool canUndo = history_.CanUndo() || pending;
  bool canRedo = history_.CanRedo() && !pending;
  actUndo_->setEnabled(canUndo);
  cmdUndo_->setEnabled(canUndo);
  actRedo_->setEnabled(canRedo);
  cmdRedo_->setEnabled(canRedo);
}

void frmISModelProps::ShowState(const GridState& state, GridPlace place) {
  {
    QSignalBlocker quiet(grdLCDef_);
    RestoreGrid(grid_, state);
  }
  // Where the step changed the grid, in the column the user is in when
  // whole rows came or went.
  int row = std::clamp(place.row, 1, std::max(grid_.LastRow(), 1));
  int col = place.col >= 1 ? place.col : std::max(grid_.Col(), 1);
  ResetCurrent(row, col);
  IsCellVisible();
  SetModified();
  UpdateEditActions();
}

bool frmISModelProps::UndoStep() {
  return Reporting({"UndoStep", texts::kEditorModule}, false, [&] {
    HideEditBox();
    RecordStep();
    const GridState* shown = history_.Current();
    const GridState* earlier = history_.Undo();
    if (!shown || !earlier) return false;
    ShowState(*earlier, FirstDifference(*shown, *earlier));
    return true;
  });
}

bool frmISModelProps::RedoStep() {
  return Reporting({"RedoStep", texts::kEditorModule}, false, [&] {
    HideEditBox();
    RecordStep();
    const GridState* shown = history_.Current();
    const GridState* later = history_.Redo();
    if (!shown || !later) return false;
    ShowState(*later, FirstDifference(*shown, *later));
    return true;
  });
}

bool frmISModelProps::PasteText(const std::string& text) {
  return Reporting({"PasteText", texts::kEditorModule}, false, [&] {
    TextBlock block = SplitPastedText(text);
    if (block.empty()) return false;
    HideEditBox();
    RecordStep();
    int row = grid_.Row(), col = grid_.Col();
    // A grid without data rows has no current cell: the paste makes rows.
    if (row < 1 || col < 1) row = col = 1;
    PasteOutcome outcome = PasteBlock(CaptureGrid(grid_), row, col, block);
    if (!outcome.refusal.empty()) {
      prompts_.Message(outcome.refusal, texts::kStyleExclamationOk);
      return false;
    }
    {
      QSignalBlocker quiet(grdLCDef_);
      RestoreGrid(grid_, outcome.grid);
    }
    ResetCurrent(row, col);
    IsCellVisible();
    SetModified();
    RecordStep();
    grdLCDef_->setFocus();
    return true;
  });
}

void frmISModelProps::PasteFromClipboard() {
  Reporting({"PasteFromClipboard", texts::kEditorModule}, [&] {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard) PasteText(clipboard->text().toStdString());
  });
}

}  // namespace quaro::coefficients::forms
