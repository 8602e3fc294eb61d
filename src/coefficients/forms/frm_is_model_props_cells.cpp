// In-place editing of the coefficient grid: the edit box over the current
// cell and the keys. A text the cell can't hold is marked in place as it
// is typed (the grid paints the cell, the edit box turns red); Apply
// refuses it.

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QTableWidget>

#include "coefficients/forms/blank_trim.h"
#include "coefficients/forms/editor_texts.h"
#include "coefficients/forms/frm_is_model_props.h"
#include "coefficients/forms/pasted_block.h"
#include "coefficients/forms/refused_cell.h"
#include "errors/trap.h"

namespace quaro::coefficients::forms {
namespace {

const QColor kRefusedTextColour(160, 0, 0);

// A typed character as the design's key handlers see it; 0 for keys that
// carry none (arrows, function keys) or that come with Ctrl, Alt or Meta.
int KeyAscii(const QKeyEvent& key) {
  switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return 13;
    case Qt::Key_Escape:
      return 27;
    case Qt::Key_Backspace:
      return 8;
    default:
      break;
  }
  if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return 0;
  QString text = key.text();
  if (text.size() != 1 || !text.at(0).isPrint()) return 0;
  return text.at(0).unicode();
}

// Switches a widget's redrawing off for as long as it lives.
class NoRedraw {
 public:
  explicit NoRedraw(QWidget& widget) : widget_(widget) { widget_.setUpdatesEnabled(false); }
  ~NoRedraw() { widget_.setUpdatesEnabled(true); }
  NoRedraw(const NoRedraw&) = delete;
  NoRedraw& operator=(const NoRedraw&) = delete;

 private:
  QWidget& widget_;
};

}  // namespace

void frmISModelProps::grdLCDef_EnterCell(int row, int col) {
  Reporting({"grdLCDef_EnterCell", texts::kEditorModule}, [&] {
    enteredRow_ = row;
    enteredCol_ = col;
    HideEditBox();
    // Whatever changed in the cell just left is one step.
    RecordStep();
    rememberedText_ = grid_.Text(row, col);
    grid_.MarkCurrent(row, col, true);
  });
}

void frmISModelProps::grdLCDef_LeaveCell(int row, int col) {
  Reporting({"grdLCDef_LeaveCell", texts::kEditorModule}, [&] {
    if (!grid_.Cell(row, col)) return;
    grid_.MarkCurrent(row, col, false);
    if (col != LCGrid::kNameCol && IsBlank(grid_.Text(row, col))) {
      grid_.SetText(row, col, "0");
      QSignalBlocker quiet(txtActiveCell_);
      txtActiveCell_->setText(QStringLiteral("0"));
    }
  });
}

void frmISModelProps::grdLCDef_CurrentCellChanged(int tableRow, int tableCol) {
  int row = tableRow + 1, col = tableCol + 1;
  if (row == enteredRow_ && col == enteredCol_) return;
  if (enteredRow_ >= 1 && enteredCol_ >= 1) grdLCDef_LeaveCell(enteredRow_, enteredCol_);
  if (tableRow < 0 || tableCol < 0) {
    enteredRow_ = enteredCol_ = 0;
    return;
  }
  grdLCDef_EnterCell(row, col);
}

void frmISModelProps::MoveCurrent(int row, int col) { grid_.SetCurrent(row, col); }

void frmISModelProps::ResetCurrent(int row, int col) {
  // The cell entered before may hold other rows' texts now; forget it
  // without the leaving rules, which belong to a cell the user left.
  grid_.MarkCurrent(enteredRow_, enteredCol_, false);
  enteredRow_ = enteredCol_ = 0;
  bool valid = row >= 1 && row <= grid_.LastRow() && col >= 1 && col <= LCGrid::kLastCol;
  {
    QSignalBlocker quiet(grdLCDef_);
    if (valid) grid_.SetCurrent(row, col);
    else grdLCDef_->setCurrentCell(-1, -1);
  }
  if (valid) grdLCDef_EnterCell(row, col);
}

void frmISModelProps::HideEditBox() {
  if (txtActiveCell_->isHidden()) return;
  bool hadFocus = txtActiveCell_->hasFocus();
  txtActiveCell_->hide();
  editRow_ = editCol_ = 0;
  if (hadFocus) grdLCDef_->setFocus();
  RecordStep();
}

void frmISModelProps::Set_TextBox() {
  Propagating({"Set_TextBox", texts::kEditorModule}, [&] {
    int row = grid_.Row(), col = grid_.Col();
    if (!grid_.Cell(row, col)) return;
    txtActiveCell_->setFont(grdLCDef_->font());
    txtActiveCell_->setGeometry(grid_.CellRect(row, col).translated(grdLCDef_->pos()));
    txtActiveCell_->setAlignment(Qt::Alignment(grid_.Cell(row, col)->textAlignment()));
    editRow_ = row;
    editCol_ = col;
    {
      QSignalBlocker quiet(txtActiveCell_);
      txtActiveCell_->setText(QString::fromStdString(grid_.Text(row, col)));
    }
    ValidateEntry();
    txtActiveCell_->show();
    txtActiveCell_->raise();
    txtActiveCell_->setCursorPosition(static_cast<int>(txtActiveCell_->text().size()));
    txtActiveCell_->setFocus();
    SetModified();
    UpdateEditActions();
  });
}

void frmISModelProps::txtActiveCell_Change() {
  if (txtActiveCell_->isHidden() || editRow_ < 1) return;
  grid_.SetText(editRow_, editCol_, txtActiveCell_->text().toStdString());
  Reporting({"txtActiveCell_Change", texts::kEditorModule}, [&] { ValidateEntry(); });
  UpdateEditActions();
}

void frmISModelProps::IsCellVisible() {
  Propagating({"IsCellVisible", texts::kEditorModule}, [&] {
    if (QTableWidgetItem* item = grid_.Cell(grid_.Row(), grid_.Col())) grdLCDef_->scrollToItem(item);
  });
}

void frmISModelProps::INCR_CELL() {
  Propagating({"INCR_CELL", texts::kEditorModule}, [&] {
    NoRedraw quiet(*grdLCDef_);
    int row = grid_.Row(), col = grid_.Col();
    if (col < LCGrid::kLastCol) MoveCurrent(row, col + 1);
    else if (row < grid_.LastRow()) MoveCurrent(row + 1, col);
    IsCellVisible();
  });
}

void frmISModelProps::ValidateEntry() {
  Propagating({"ValidateEntry", texts::kEditorModule}, [&] {
    // A blank number cell becomes "0" when left: no fault while typing.
    std::string text = txtActiveCell_->text().toStdString();
    const char* refusal = IsBlank(text) && editCol_ != LCGrid::kNameCol ? nullptr : CellRefusal(editCol_, text);
    QPalette colours = palette();
    if (refusal) colours.setColor(QPalette::Text, kRefusedTextColour);
    txtActiveCell_->setPalette(colours);
    txtActiveCell_->setToolTip(refusal ? QString::fromUtf8(refusal) : QString());
  });
}

void frmISModelProps::grdLCDef_DblClick() {
  Reporting({"grdLCDef_DblClick", texts::kEditorModule}, [&] { Set_TextBox(); });
}

void frmISModelProps::grdLCDef_Scroll() {
  Reporting({"grdLCDef_Scroll", texts::kEditorModule}, [&] { HideEditBox(); });
}

bool frmISModelProps::grdLCDef_MouseDown(Qt::MouseButton button, const QPoint& globalPos) {
  return Reporting({"grdLCDef_MouseDown", texts::kEditorModule}, false, [&] {
    HideEditBox();
    if (button != Qt::RightButton) return false;
    // The menu acts on the current row, so the right click must not move it.
    MnuFGridRows_->popup(globalPos);
    return true;
  });
}

bool frmISModelProps::grdLCDef_KeyDown(QKeyEvent& key) {
  if (key.key() != Qt::Key_F2) return false;
  Reporting({"grdLCDef_KeyDown", texts::kEditorModule}, [&] { Set_TextBox(); });
  return true;
}

void frmISModelProps::grdLCDef_KeyPress(int keyAscii) {
  Reporting({"grdLCDef_KeyPress", texts::kEditorModule}, [&] {
    int row = grid_.Row(), col = grid_.Col();
    if (!grid_.Cell(row, col)) return;
    if (keyAscii == 13) {
      INCR_CELL();
    } else if (keyAscii == 27) {
      // Nothing to undo while the edit box is hidden.
    } else if (keyAscii == 8) {
      std::string text = grid_.Text(row, col);
      if (!text.empty()) grid_.SetText(row, col, QString::fromStdString(text).chopped(1).toStdString());
      Set_TextBox();
    } else {
      QString character(QChar(static_cast<char16_t>(keyAscii)));
      grid_.SetText(row, col, character.toStdString());
      {
        QSignalBlocker quiet(txtActiveCell_);
        txtActiveCell_->setText(character);
      }
      Set_TextBox();
    }
  });
}

bool frmISModelProps::txtActiveCell_KeyDown(QKeyEvent& key) {
  return Reporting({"txtActiveCell_KeyDown", texts::kEditorModule}, false, [&] {
    int row = grid_.Row(), col = grid_.Col();
    int caret = txtActiveCell_->cursorPosition();
    int length = static_cast<int>(txtActiveCell_->text().size());
    switch (key.key()) {
      case Qt::Key_Escape:
        txtActiveCell_->setText(QString::fromStdString(rememberedText_));
        txtActiveCell_->setCursorPosition(static_cast<int>(txtActiveCell_->text().size()));
        break;
      case Qt::Key_Left:
        if (caret != 0 || txtActiveCell_->hasSelectedText()) return false;
        if (col > 1) MoveCurrent(row, col - 1);
        else if (row > 1) MoveCurrent(row - 1, LCGrid::kLastCol);
        break;
      case Qt::Key_Right:
        if (caret != length || txtActiveCell_->hasSelectedText()) return false;
        if (col < LCGrid::kLastCol) MoveCurrent(row, col + 1);
        else if (row < grid_.LastRow()) MoveCurrent(row + 1, 1);
        break;
      case Qt::Key_Up:
        if (row > 1) MoveCurrent(row - 1, col);
        break;
      case Qt::Key_Down:
        if (row < grid_.LastRow()) MoveCurrent(row + 1, col);
        break;
      default:
        return false;
    }
    IsCellVisible();
    // Esc goes on to its character step; the arrows are done.
    return key.key() != Qt::Key_Escape;
  });
}

bool frmISModelProps::txtActiveCell_KeyPress(QKeyEvent& key) {
  return Reporting({"txtActiveCell_KeyPress", texts::kEditorModule}, true, [&] {
    int keyAscii = KeyAscii(key);
    if (keyAscii == 0 || keyAscii == 8) return false;  // the edit box handles it; the cell follows
    int row = grid_.Row(), col = grid_.Col();
    if (keyAscii == 13) {
      grid_.SetText(row, col, txtActiveCell_->text().toStdString());
      HideEditBox();
      INCR_CELL();
      grdLCDef_->setFocus();
      return true;
    }
    if (keyAscii == 27) {
      grid_.SetText(row, col, txtActiveCell_->text().toStdString());
      return true;
    }
    // Any other character goes into the edit box, and the cell follows.
    return false;
  });
}

bool frmISModelProps::txtActiveCell_ShortcutOverride(const QKeyEvent& key) const {
  // The edit box would take these keys for its own text; the grid's undo
  // and redo, and a paste of more than one cell, are the window's.
  QKeySequence pressed(key.keyCombination());
  for (const QAction* action : {actUndo_, actRedo_})
    if (action->shortcuts().contains(pressed)) return true;
  if (!actPaste_->shortcuts().contains(pressed)) return false;
  const QClipboard* clipboard = QGuiApplication::clipboard();
  return clipboard && IsBlockText(clipboard->text().toStdString());
}

bool frmISModelProps::eventFilter(QObject* watched, QEvent* event) {
  // Returned unaccepted, the key goes to the window's shortcuts.
  if (event->type() == QEvent::ShortcutOverride && watched == txtActiveCell_)
    return txtActiveCell_ShortcutOverride(static_cast<QKeyEvent&>(*event));
  if (event->type() == QEvent::Move && (watched == grdLCDef_ || watched == grdLCDef_->viewport()))
    PlaceColumnCaptions();
  if (event->type() == QEvent::Resize && watched == grdLCDef_->viewport()) FitNameColumn();
  if (event->type() == QEvent::KeyPress) {
    auto& key = static_cast<QKeyEvent&>(*event);
    if (watched == grdLCDef_) {
      if (grdLCDef_KeyDown(key)) return true;
      int keyAscii = KeyAscii(key);
      if (keyAscii == 0) return false;  // arrows and the like move the current cell as usual
      // With no edit to take back, Escape is the window's: it quits.
      if (keyAscii == 27 && key.modifiers() == Qt::NoModifier) return false;
      grdLCDef_KeyPress(keyAscii);
      return true;
    }
    if (watched == txtActiveCell_) return txtActiveCell_KeyDown(key) || txtActiveCell_KeyPress(key);
  }
  if (event->type() == QEvent::MouseButtonPress && watched == grdLCDef_->viewport()) {
    auto& mouse = static_cast<QMouseEvent&>(*event);
    return grdLCDef_MouseDown(mouse.button(), mouse.globalPosition().toPoint());
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace quaro::coefficients::forms
