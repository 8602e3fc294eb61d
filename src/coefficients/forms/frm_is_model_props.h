#pragma once

// The coefficient editor "Change Coefficients": one coefficient set at a
// time in a grid, edited cell by cell in an edit box laid over the current
// cell. Unsaved changes are never dropped without asking (Quit, closing
// the window, set switch, New..., Import..., Calibrate..., Export...,
// Merge...), and the
// grid's rows can only be written into the set they were loaded from.
// Blocks of cells can be pasted from a spreadsheet, and every change of the
// grid can be undone and redone while the window is open.

#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "ui/qt/combo_box_list.h"
#include "coefficients/forms/calibration_access.h"
#include "coefficients/forms/grid_history.h"
#include "coefficients/forms/lc_grid.h"
#include "coefficients/model_properties.h"
#include "coefficients/store_location.h"
#include "coefficients/store_session.h"

class QAction;
class QCloseEvent;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;

namespace quaro::ui {
class Prompts;
}

namespace quaro::coefficients::forms {

class frmISModelProps : public QWidget {
  Q_OBJECT

 public:
  // Shows the help browser; without one the window opens its own.
  using ShowHelp = std::function<void()>;

  // The sets of a shared installation are read from the user's copy once
  // there is one; the first save makes it.
  frmISModelProps(std::filesystem::path installationFolder, ui::Prompts& prompts, ShowHelp showHelp = {},
                  QWidget* parent = nullptr, InstallationKind kind = InstallationKind::Private);
  ~frmISModelProps() override;

  // Reads the store and shows its first set. False (after telling the
  // user) when the store can't be read: the window must not be shown then.
  bool Form_Load();

  // Switches Calibrate... on (with a calibration) or off (without one).
  void SetCalibration(CalibrationAccess access);

  const std::filesystem::path& StorePath() const { return storePath_; }
  bool Modified() const { return modified_; }
  // List position of the set the grid holds; -99 before any is shown.
  int ShownSetPosition() const { return shownSet_; }
  const clsISModelProperties& Document() const { return document_; }
  LCGrid Grid() const { return grid_; }

  // Lays a spreadsheet's tab-separated text onto the grid from the current
  // cell on, as Ctrl+V does. A cell that typing would mark as wrong refuses
  // the whole paste (the user is told which); true when pasted.
  bool PasteText(const std::string& text);
  // Steps back or forward through the grid's changes, as Ctrl+Z and
  // Ctrl+Y do; an edit in progress counts as a step. False when there was
  // no step to take.
  bool UndoStep();
  bool RedoStep();
  // What closing the window decides: with unsaved changes it asks as Quit
  // does and saves on Yes. True when the window may close.
  Q_INVOKABLE bool QueryClose();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildControls();
  void PlaceControls();
  void FitNameColumn();
  void PlaceColumnCaptions();
  void ConnectControls();

  // Window operations.
  void cboLCType_Click();
  void cmdApply_click();
  void cmdQuit_Click();
  void cmdNew_Click();
  void cmdHelp_Click();
  void cmdImport_Click();
  void cmdExport_Click();
  void cmdMerge_Click();
  void cmdCalibrate_Click();

  // Saving and the unsaved-changes flag.
  bool SaveGridInto(const std::string& setName);
  bool AskToSaveBefore(const char* question);
  std::string SelectedSetName() const;
  void SelectQuietly(int position);
  void ShowSet(int position);
  void SetModified();
  void ShowSaveFailure();
  // Points the session at the file a save writes; false (told) when there
  // is none.
  bool TargetStoreForChange();
  StoreChangedChoice AskStoreChanged();
  void ShowReloadedStore();

  // Cell editing.
  void grdLCDef_EnterCell(int row, int col);
  void grdLCDef_LeaveCell(int row, int col);
  void grdLCDef_CurrentCellChanged(int tableRow, int tableCol);
  void grdLCDef_DblClick();
  bool grdLCDef_KeyDown(QKeyEvent& key);
  void grdLCDef_KeyPress(int keyAscii);
  void grdLCDef_Scroll();
  bool grdLCDef_MouseDown(Qt::MouseButton button, const QPoint& globalPos);
  bool txtActiveCell_KeyDown(QKeyEvent& key);
  bool txtActiveCell_KeyPress(QKeyEvent& key);
  bool txtActiveCell_ShortcutOverride(const QKeyEvent& key) const;
  void txtActiveCell_Change();
  void Set_TextBox();
  void INCR_CELL();
  void IsCellVisible();
  void ValidateEntry();
  void MoveCurrent(int row, int col);
  void ResetCurrent(int row, int col);
  void HideEditBox();

  // Row commands.
  void MnuFGridAddRow_Click();
  void MnuFGridInsRow_Click();
  void MnuFGridDelRow_Click();
  bool RowHoldsData(int row) const;
  void FillNewRow(int row);

  // Undo, redo and paste.
  void RecordStep();
  void ResetHistory();
  void ShowState(const GridState& state, GridPlace place);
  void UpdateEditActions();
  void PasteFromClipboard();

  std::filesystem::path installationFolder_;
  StoreLocation location_;
  std::filesystem::path storePath_;
  StoreSession store_;
  ui::Prompts& prompts_;
  ShowHelp showHelp_;
  std::unique_ptr<QWidget> ownHelp_;
  CalibrationAccess calibration_;

  clsISModelProperties document_;
  int shownSet_ = -99;
  bool modified_ = false;
  bool switching_ = false;
  GridHistory history_;

  // The cell that is current as the editing routines know it (0 = none),
  // the text it held when it became current, and the cell the edit box
  // writes into while it is shown.
  int enteredRow_ = 0;
  int enteredCol_ = 0;
  std::string rememberedText_;
  int editRow_ = 0;
  int editCol_ = 0;

  QComboBox* cboLCType_;
  QTableWidget* grdLCDef_;
  QLineEdit* txtActiveCell_;
  QPushButton* cmdApply_;
  QPushButton* cmdQuit_;
  QPushButton* cmdNew_;
  QPushButton* cmdHelp_;
  QPushButton* CmdImport_;
  QPushButton* CmdExport_;
  QPushButton* CmdMerge_;
  QPushButton* CmdCalibrate_;
  QPushButton* cmdUndo_;
  QPushButton* cmdRedo_;
  QPushButton* cmdPaste_;
  QLabel* lblCoefficientSet_;
  QLabel* lblClass_;
  QLabel* lblCoefficients_;
  QMenu* MnuFGridRows_;
  QAction* MnuFGridAddRow_;
  QAction* MnuFGridInsRow_;
  QAction* MnuFGridDelRow_;
  QAction* actUndo_;
  QAction* actRedo_;
  QAction* actPaste_;
  LCGrid grid_;
  ui::ComboBoxList list_;
};

}  // namespace quaro::coefficients::forms
