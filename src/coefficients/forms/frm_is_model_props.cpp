/*
 * Builds the coefficient editor's window and runs its set list, saving, closing, New and Help.
 * Form_Load reads the store into document_, and choosing a set in the list copies that set's rows
 * into the grid through ShowSet. Edits go back the other way: SaveGridInto checks the grid, writes
 * its rows into document_ and then has store_ write the document to disk. shownSet_ holds the list
 * position of the set the grid was loaded from, and modified_ says that there are unsaved edits.
 * Commands that would replace the grid ask first and go on only when the save succeeded.
 */
#include "coefficients/forms/frm_is_model_props.h"

#include <QAction>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableWidget>

#include "coefficients/coefficient_messages.h"
#include "coefficients/coefficient_store.h"
#include "coefficients/forms/editor_texts.h"
#include "coefficients/forms/frm_add_lc_type.h"
#include "coefficients/forms/lc_grid_routines.h"
#include "coefficients/forms/refused_cell.h"
#include "errors/trap.h"
#include "ui/prompts.h"
#include "ui/qt/window_keys.h"
#include "viewers/frm_help_browser2.h"
#include "viewers/twips.h"
#include "util/error.h"

namespace quaro::coefficients::forms {
namespace {

// Sizes are in twips, 1440 to the inch, so a row of 300 is 20 pixels high at 96 dpi.
constexpr int kRowHeightTwips = 300;
constexpr int kCaptionHeightTwips = 280;
// The row numbers and the five columns at their design widths.
constexpr int kColumnsWidthTwips = 400 + 775 + 2600 + 3 * 965;
constexpr int kButtonWidthTwips = 1200;
// The least width of the name column. It must stay equal to the 2600 in kColumnsWidthTwips, or the
// grid's minimum size no longer fits its columns.
constexpr int kNameWidthTwips = 2600;

// The parent owns the button, so the raw pointers kept in the window are never deleted by hand.
QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
  auto* button = new QPushButton(QString::fromUtf8(caption), parent);
  button->setObjectName(name);
  return button;
}

QLabel* Label(QWidget* parent, const char* name, const char* caption) {
  auto* label = new QLabel(QString::fromUtf8(caption), parent);
  label->setObjectName(name);
  return label;
}

// Shortcuts work only for an action that has been added to a widget, hence addAction. With the
// window context they fire wherever the focus is inside the window. Passing several keys gives one
// action alternatives, as with the two for Redo.
QAction* Action(QWidget* parent, const char* name, const char* caption, QList<QKeySequence> keys) {
  auto* action = new QAction(QString::fromUtf8(caption), parent);
  action->setObjectName(name);
  action->setShortcuts(keys);
  action->setShortcutContext(Qt::WindowShortcut);
  parent->addAction(action);
  return action;
}

// The table lays out its headers and viewport lazily, when it is next
// painted or asked where something is; asking makes it do so now.
void FlushGridLayout(const QTableWidget& table) { table.indexAt(QPoint()); }

}  // namespace

// Members are set up in the order the header declares them, and several need an earlier one:
// location_ reads installationFolder_ (the parameter has been moved from by then), storePath_ asks
// location_, store_ takes storePath_, and grid_ and list_ wrap widgets made before them. The two
// callbacks given to store_ use prompts_ and the controls, which are set later, so they must not
// run before the constructor is through.
frmISModelProps::frmISModelProps(std::filesystem::path installationFolder, ui::Prompts& prompts, ShowHelp showHelp,
                                 QWidget* parent, InstallationKind kind)
    : QWidget(parent),
      installationFolder_(std::move(installationFolder)),
      location_({installationFolder_, kind}),
      storePath_(location_.ReadPath()),
      store_(storePath_, [this] { return AskStoreChanged(); }, [this] { ShowReloadedStore(); }),
      prompts_(prompts),
      showHelp_(std::move(showHelp)),
      cboLCType_(new QComboBox(this)),
      grdLCDef_(new QTableWidget(this)),
      txtActiveCell_(new QLineEdit(this)),
      cmdApply_(Button(this, "cmdApply", "&Apply")),
      cmdQuit_(Button(this, "cmdQuit", "&Quit")),
      cmdNew_(Button(this, "cmdNew", "&New...")),
      cmdHelp_(Button(this, "cmdHelp", "&Help")),
      CmdImport_(Button(this, "CmdImport", "&Import...")),
      CmdExport_(Button(this, "CmdExport", "&Export...")),
      CmdMerge_(Button(this, "CmdMerge", "&Merge...")),
      CmdCalibrate_(Button(this, "CmdCalibrate", "&Calibrate...")),
      cmdUndo_(Button(this, "cmdUndo", texts::kUndoCaption)),
      cmdRedo_(Button(this, "cmdRedo", texts::kRedoCaption)),
      cmdPaste_(Button(this, "cmdPaste", texts::kPasteCaption)),
      lblCoefficientSet_(Label(this, "Label1_0", "Coefficient &Set")),
      lblClass_(Label(this, "Label1_1", "Class")),
      lblCoefficients_(Label(this, "Label1_2", "Coefficients")),
      MnuFGridRows_(new QMenu(QStringLiteral("Row Popup"), this)),
      MnuFGridAddRow_(MnuFGridRows_->addAction(QStringLiteral("&Add a Row"))),
      MnuFGridInsRow_(MnuFGridRows_->addAction(QStringLiteral("&Insert a Row"))),
      MnuFGridDelRow_(MnuFGridRows_->addAction(QStringLiteral("&Delete a Row"))),
      actUndo_(Action(this, "actUndo", texts::kUndoCaption, {QKeySequence(Qt::CTRL | Qt::Key_Z)})),
      actRedo_(Action(this, "actRedo", texts::kRedoCaption,
                      {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)})),
      actPaste_(Action(this, "actPaste", texts::kPasteCaption,
                       {QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)})),
      grid_(*grdLCDef_),
      list_(*cboLCType_) {
  // Signals are connected last, so that filling and sizing the controls does not set off the
  // handlers of a half-built window.
  BuildControls();
  PlaceControls();
  ConnectControls();
}

frmISModelProps::~frmISModelProps() {
  // The grid outlives this part of the window while QWidget deletes its
  // children; its header must not call back in then.
  grdLCDef_->horizontalHeader()->disconnect(this);
  // The scroll bars are children of the grid too. Their handlers move the edit box and captions
  // with members that are gone by the time QWidget deletes its children.
  grdLCDef_->horizontalScrollBar()->disconnect(this);
  grdLCDef_->verticalScrollBar()->disconnect(this);
}

void frmISModelProps::BuildControls() {
  setObjectName("frmISModelProps");
  setWindowTitle(QString::fromUtf8(texts::kEditorTitle));
  cboLCType_->setObjectName("cboLCType");
  grdLCDef_->setObjectName("grdLCDef");
  txtActiveCell_->setObjectName("txtActiveCell");
  MnuFGridRows_->setObjectName("MnuFGridRows");
  MnuFGridRows_->menuAction()->setObjectName("MnuFGridRows");
  MnuFGridAddRow_->setObjectName("MnuFGridAddRow");
  MnuFGridInsRow_->setObjectName("MnuFGridInsRow");
  MnuFGridDelRow_->setObjectName("MnuFGridDelRow");

  LCGrid::Prepare(*grdLCDef_);
  grdLCDef_->verticalHeader()->setDefaultSectionSize(viewers::TwipsToPixelsY(kRowHeightTwips, *grdLCDef_));
  grdLCDef_->horizontalHeader()->setFixedHeight(viewers::TwipsToPixelsY(kRowHeightTwips, *grdLCDef_));
  grid_.SetRows(2);
  SetLCGridHeaders(grid_);
  lblClass_->setAlignment(Qt::AlignCenter);
  lblCoefficients_->setAlignment(Qt::AlignCenter);
  // The edit box covers its cell exactly, so it carries no frame of its own.
  txtActiveCell_->setFrame(false);
  txtActiveCell_->hide();
  cmdApply_->setEnabled(false);
  CmdCalibrate_->setEnabled(false);
  // Lets Alt+S, from the label's caption, move the focus to the list.
  lblCoefficientSet_->setBuddy(cboLCType_);
  // Escape quits (asking first), Enter applies, where the grid and its
  // edit box leave the keys alone.
  new ui::WindowKeys(*this, cmdQuit_, cmdApply_);
  CmdCalibrate_->setToolTip(QStringLiteral("Measure a new set from a land-cover and an impervious-surface grid"));
  // Without a focus policy these buttons leave the keyboard focus where it is when clicked, so the
  // grid or its edit box stays the place the command works on.
  for (QPushButton* button : {cmdUndo_, cmdRedo_, cmdPaste_}) button->setFocusPolicy(Qt::NoFocus);
  cmdUndo_->setToolTip(QStringLiteral("Undo the last change of the grid (Ctrl+Z)"));
  cmdRedo_->setToolTip(QStringLiteral("Redo the change undone last (Ctrl+Y or Ctrl+Shift+Z)"));
  cmdPaste_->setToolTip(QStringLiteral("Paste cells copied from a spreadsheet at the current cell (Ctrl+V)"));
  UpdateEditActions();

  // Each call puts its second widget right after its first, so the pairs form one chain only in
  // this order. Undo, Redo and Paste are left out because they take no focus.
  setTabOrder(cboLCType_, grdLCDef_);
  setTabOrder(grdLCDef_, cmdApply_);
  setTabOrder(cmdApply_, cmdQuit_);
  setTabOrder(cmdQuit_, cmdNew_);
  setTabOrder(cmdNew_, CmdImport_);
  setTabOrder(CmdImport_, CmdCalibrate_);
  setTabOrder(CmdCalibrate_, CmdExport_);
  setTabOrder(CmdExport_, CmdMerge_);
  setTabOrder(CmdMerge_, cmdHelp_);
}

void frmISModelProps::PlaceControls() {
  auto* setRow = new QHBoxLayout;
  setRow->setObjectName("laySet");
  setRow->addWidget(lblCoefficientSet_);
  setRow->addWidget(cboLCType_, 1);
  setRow->addStretch(1);
  cboLCType_->setMinimumWidth(viewers::TwipsToPixelsX(3600, *this));

  auto* buttons = new QVBoxLayout;
  buttons->setObjectName("layButtons");
  for (QPushButton* button : {cmdApply_, cmdQuit_, cmdNew_, CmdImport_, CmdCalibrate_, CmdExport_, CmdMerge_, cmdHelp_}) {
    button->setMinimumWidth(viewers::TwipsToPixelsX(kButtonWidthTwips, *this));
    buttons->addWidget(button);
  }
  buttons->addStretch(1);

  auto* edits = new QHBoxLayout;
  edits->setObjectName("layEdits");
  for (QPushButton* button : {cmdUndo_, cmdRedo_, cmdPaste_}) edits->addWidget(button);
  edits->addStretch(1);

  // The column captions sit over their columns (PlaceColumnCaptions);
  // the layout keeps their room free above the grid.
  int captionHeight = viewers::TwipsToPixelsY(kCaptionHeightTwips, *this);
  // The two captions are in no layout. Their height is fixed here to match the spacer in row 1 of
  // the form, and PlaceColumnCaptions sets their position and width.
  lblClass_->setFixedHeight(captionHeight);
  lblCoefficients_->setFixedHeight(captionHeight);
  auto* form = new QGridLayout(this);
  form->setObjectName("layForm");
  form->addLayout(setRow, 0, 0, 1, 2);
  form->addItem(new QSpacerItem(0, captionHeight, QSizePolicy::Minimum, QSizePolicy::Fixed), 1, 0);
  form->addWidget(grdLCDef_, 2, 0);
  form->addLayout(buttons, 2, 1);
  form->addLayout(edits, 3, 0);
  // Row 2 and column 0 meet in the grid, so it takes the height and width the window gains, while
  // the buttons and the set list keep their own size.
  form->setRowStretch(2, 1);
  form->setColumnStretch(0, 1);

  // The frame counts on both sides. The header is as high as a row, so the minimum of six row
  // heights shows the header and five rows. The width leaves room for the vertical scroll bar, so
  // that its appearance does not cut into the columns.
  int frame = 2 * grdLCDef_->frameWidth();
  grdLCDef_->setMinimumSize(viewers::TwipsToPixelsX(kColumnsWidthTwips, *grdLCDef_) + frame +
                                grdLCDef_->verticalScrollBar()->sizeHint().width(),
                            viewers::TwipsToPixelsY(6 * kRowHeightTwips, *grdLCDef_) + frame);
  resize(sizeHint().expandedTo(
      QSize(viewers::TwipsToPixelsX(8800, *this), viewers::TwipsToPixelsY(5400, *this))));
}

// Gives the name column what the other columns leave of the viewport, but at least its design
// width. With a viewport of 600 pixels and 250 for the others it gets 350. With a viewport of 400
// only 150 would be left, less than the roughly 173 pixels of 2600 twips at 96 dpi, so it keeps
// those and the grid scrolls sideways.
void frmISModelProps::FitNameColumn() {
  // The names take the width the window gains; the numbers keep theirs.
  FlushGridLayout(*grdLCDef_);
  QHeaderView& header = *grdLCDef_->horizontalHeader();
  int others = 0;
  // LCGrid counts columns from 1 and the header its sections from 0, hence c - 1 here and in
  // PlaceColumnCaptions.
  for (int c = LCGrid::kValueCol; c <= LCGrid::kLastCol; ++c)
    if (c != LCGrid::kNameCol) others += header.sectionSize(c - 1);
  int width = std::max(viewers::TwipsToPixelsX(kNameWidthTwips, *grdLCDef_), grdLCDef_->viewport()->width() - others);
  // Resizing reports back here, and then finds the width right.
  if (header.sectionSize(LCGrid::kNameCol - 1) != width) header.resizeSection(LCGrid::kNameCol - 1, width);
  PlaceColumnCaptions();
}

// The captions are children of the window, not of the grid, so they have to be moved again after
// each change of a column's width and each sideways scroll. The section positions already include
// the scroll offset; mapTo turns them from viewport into window coordinates.
void frmISModelProps::PlaceColumnCaptions() {
  FlushGridLayout(*grdLCDef_);
  const QHeaderView& header = *grdLCDef_->horizontalHeader();
  QPoint origin = grdLCDef_->viewport()->mapTo(this, QPoint(0, 0));
  int top = grdLCDef_->y() - lblClass_->height();
  // Stretches a label from the left edge of the first column to the right edge of the last. If the
  // first starts at 0 and the last starts at 52 and is 200 wide, the label is 252 wide.
  auto span = [&](QLabel& label, int first, int last) {
    int left = header.sectionViewportPosition(first - 1);
    int right = header.sectionViewportPosition(last - 1) + header.sectionSize(last - 1);
    label.setGeometry(origin.x() + left, top, right - left, label.height());
  };
  span(*lblClass_, LCGrid::kValueCol, LCGrid::kNameCol);
  span(*lblCoefficients_, LCGrid::kNameCol + 1, LCGrid::kLastCol);
}

void frmISModelProps::ConnectControls() {
  // Fires for changes made by code as well as by the user. Code that only wants to move the
  // selection must block the list's signals, as SelectQuietly does.
  connect(cboLCType_, &QComboBox::currentIndexChanged, this, [this] { cboLCType_Click(); });
  connect(cmdApply_, &QPushButton::clicked, this, [this] { cmdApply_click(); });
  connect(cmdQuit_, &QPushButton::clicked, this, [this] { cmdQuit_Click(); });
  connect(cmdNew_, &QPushButton::clicked, this, [this] { cmdNew_Click(); });
  connect(cmdHelp_, &QPushButton::clicked, this, [this] { cmdHelp_Click(); });
  connect(CmdImport_, &QPushButton::clicked, this, [this] { cmdImport_Click(); });
  connect(CmdExport_, &QPushButton::clicked, this, [this] { cmdExport_Click(); });
  connect(CmdMerge_, &QPushButton::clicked, this, [this] { cmdMerge_Click(); });
  connect(CmdCalibrate_, &QPushButton::clicked, this, [this] { cmdCalibrate_Click(); });
  connect(MnuFGridAddRow_, &QAction::triggered, this, [this] { MnuFGridAddRow_Click(); });
  connect(MnuFGridInsRow_, &QAction::triggered, this, [this] { MnuFGridInsRow_Click(); });
  connect(MnuFGridDelRow_, &QAction::triggered, this, [this] { MnuFGridDelRow_Click(); });
  connect(actUndo_, &QAction::triggered, this, [this] { UndoStep(); });
  connect(actRedo_, &QAction::triggered, this, [this] { RedoStep(); });
  connect(actPaste_, &QAction::triggered, this, [this] { PasteFromClipboard(); });
  // The buttons trigger the actions rather than call the routines, so a click and a shortcut take
  // the same path.
  connect(cmdUndo_, &QPushButton::clicked, actUndo_, &QAction::trigger);
  connect(cmdRedo_, &QPushButton::clicked, actRedo_, &QAction::trigger);
  connect(cmdPaste_, &QPushButton::clicked, actPaste_, &QAction::trigger);
  connect(grdLCDef_, &QTableWidget::currentCellChanged, this,
          [this](int row, int col) { grdLCDef_CurrentCellChanged(row, col); });
  connect(grdLCDef_, &QTableWidget::cellDoubleClicked, this, [this] { grdLCDef_DblClick(); });
  connect(grdLCDef_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { grdLCDef_Scroll(); });
  connect(grdLCDef_->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] {
    grdLCDef_Scroll();
    PlaceColumnCaptions();
  });
  // Dragging any column border ends up here, and the name column makes up for the change.
  connect(grdLCDef_->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { FitNameColumn(); });
  connect(txtActiveCell_, &QLineEdit::textChanged, this, [this] { txtActiveCell_Change(); });
  // Key events reach the table itself but mouse events go to its viewport, so the filter has to
  // sit on both.
  grdLCDef_->installEventFilter(this);
  grdLCDef_->viewport()->installEventFilter(this);
  txtActiveCell_->installEventFilter(this);
}

bool frmISModelProps::Form_Load() {
  // Matches no list position and not the -1 of an empty selection, so cboLCType_Click takes the
  // first set as a change and loads it.
  shownSet_ = -99;
  cmdApply_->setEnabled(false);
  if (!store_.Load(document_)) {
    prompts_.Message(texts::kLoadFailedStart + storePath_.string() + texts::kPathEnd, texts::kStyleCriticalOkCancel);
    return false;
  }
  Reporting({"Form_Load", texts::kEditorModule}, [&] {
    LoadLCTypeCombobox(list_, document_);
    if (cboLCType_->count() == 0) {
      // No set to show: an empty list and a grid without classes.
      LoadLCGrid(grid_, {}, document_);
    } else {
      // Reaches ShowSet through cboLCType_Click. If filling the list has already made the first
      // entry current, the index does not change and the set is not loaded twice.
      cboLCType_->setCurrentIndex(0);
    }
    SetLCGridHeaders(grid_);
    ResetCurrent(1, 1);
  });
  return true;
}

std::string frmISModelProps::SelectedSetName() const { return cboLCType_->currentText().toStdString(); }

// Moves the list without running cboLCType_Click, so the grid and shownSet_ stay as they are.
void frmISModelProps::SelectQuietly(int position) {
  QSignalBlocker quiet(cboLCType_);
  cboLCType_->setCurrentIndex(position);
}

// Loads the set at a list position into the grid and makes it the shown one, dropping what the
// grid held. Callers must have dealt with unsaved edits before, and clear modified_ themselves.
// The position is -1 when the list is empty.
void frmISModelProps::ShowSet(int position) {
  {
    // While the grid is refilled its current cell may change, and the cell routines must not act
    // on rows that are half replaced. The edit box is hidden first, since it belongs to a cell of
    // the old set.
    QSignalBlocker quiet(grdLCDef_);
    HideEditBox();
    LoadLCGrid(grid_, cboLCType_->itemText(position).toStdString(), document_);
  }
  shownSet_ = position;
  ResetCurrent(1, 1);
  // Another set's steps must not be undone into this one.
  ResetHistory();
}

void frmISModelProps::SetModified() {
  modified_ = true;
  cmdApply_->setEnabled(true);
}

void frmISModelProps::ShowSaveFailure() {
  prompts_.Message(texts::kSaveFailedStart + storePath_.string() + texts::kPathEnd, texts::kStyleCriticalOkCancel);
}

// Returns true only when the rows passed the check, went into document_ and were written to the
// store. After a failed or cancelled store save document_ already holds the rows though the file
// does not, so callers must leave modified_ alone on false.
bool frmISModelProps::SaveGridInto(const std::string& setName) {
  // The check comes before anything is written, so a refused cell leaves document_ untouched. That
  // cell becomes the current one, ready for correction.
  if (std::optional<RefusedCell> bad = FirstRefusedCell(grid_)) {
    prompts_.Message(RefusedCellMessage(*bad), texts::kStyleExclamationOk);
    MoveCurrent(bad->row, bad->col);
    return false;
  }
  {
    // Saving can remove rows from the grid, so cell changes are kept quiet until ResetCurrent has
    // a valid place. If row 7 was current and 5 rows are left, row 5 becomes current; with none
    // left it is row 1.
    QSignalBlocker quiet(grdLCDef_);
    HideEditBox();
    if (!SaveModelPropUpdates(grid_, setName, document_)) return false;
  }
  // Dropping empty rows may have taken the current cell with it.
  ResetCurrent(std::min(std::max(grid_.Row(), 1), std::max(grid_.LastRow(), 1)), std::max(grid_.Col(), 1));
  if (!TargetStoreForChange()) return false;
  // Only Failed is reported here. Any other result but Saved still returns false, so the caller
  // does not go on as if the edits were on disk.
  StoreSave saved = store_.Save(document_);
  if (saved == StoreSave::Failed) ShowSaveFailure();
  return saved == StoreSave::Saved;
}

// Must run before store_.Save, which writes to the file the session points at. In a shared
// installation that file changes from the shared one to the user's copy at the first save; when
// the path is unchanged nothing is done.
bool frmISModelProps::TargetStoreForChange() {
  std::filesystem::path target;
  try {
    target = location_.PathForChange();
  } catch (const Error& error) {
    prompts_.Message(error.description(), texts::kStyleCriticalOkCancel);
    return false;
  }
  if (target != storePath_) {
    // Made from what this window read, or by another program that may have
    // saved a change there since: the session tells which.
    storePath_ = target;
    store_.MoveTo(target);
  }
  return true;
}

StoreChangedChoice frmISModelProps::AskStoreChanged() {
  namespace msg = coefficients::messages;
  ui::Answer answer = prompts_.Ask(msg::kStoreChangedStart + storePath_.string() + msg::kStoreChangedEnd + texts::kCrLf +
                                       msg::kStoreChangedChoices,
                                   ui::MessageStyle::FromCode(msg::kStyleExclamationYesNoCancel), "",
                                   {texts::kReloadButton, texts::kOverwriteButton, texts::kCancelButton});
  // The prompt is a Yes/No/Cancel question with its own button captions, so Yes stands for Reload
  // and No for Overwrite. Whatever else comes back counts as Cancel, which neither drops edits nor
  // overwrites the file.
  if (answer == ui::Answer::Yes) return StoreChangedChoice::Reload;
  return answer == ui::Answer::No ? StoreChangedChoice::Overwrite : StoreChangedChoice::Cancel;
}

// The document now holds the store as the other program left it: the list
// and the grid follow, on the same set where it is still there.
void frmISModelProps::ShowReloadedStore() {
  // The name has to be read before the list is refilled, because afterwards the same position may
  // belong to another set.
  QString shown = shownSet_ >= 0 ? cboLCType_->itemText(shownSet_) : QString();
  {
    QSignalBlocker quiet(cboLCType_);
    LoadLCTypeCombobox(list_, document_);
    // findText gives -1 when the set is gone, which max turns into 0, the first set. If B was
    // shown and the new list is A, C, then A is selected.
    cboLCType_->setCurrentIndex(std::max(cboLCType_->findText(shown, Qt::MatchExactly | Qt::MatchCaseSensitive), 0));
  }
  modified_ = false;
  cmdApply_->setEnabled(false);
  ShowSet(cboLCType_->currentIndex());  // with no set left, one empty row
}

// When this runs the list already shows the picked set while the grid still holds the one at
// shownSet_. Either the grid follows the list or the list is put back, so that the two agree again
// on return.
void frmISModelProps::cboLCType_Click() {
  if (switching_) return;
  Reporting({"cboLCType_Click", texts::kEditorModule}, [&] {
    int picked = cboLCType_->currentIndex();
    if (picked < 0 || picked == shownSet_) return;
    if (!modified_) {
      ShowSet(picked);
      return;
    }
    // Keeps a change of the list made while the question or the save is under way from starting a
    // second switch. The flag is reset however the block is left, also by an exception.
    QScopedValueRollback<bool> asking(switching_, true);
    std::string shownName = cboLCType_->itemText(shownSet_).toStdString();
    ui::Answer answer = prompts_.Message(std::string(texts::kSwitchQuestion) + texts::kCrLf + texts::kSwitchSaveTo +
                                             shownName + texts::kSwitchProceed,
                                         texts::kStyleYesNo);
    // Answering No does not drop the edits, it cancels the switch: with set 0 shown and 2 picked,
    // the list goes back to 0. A save that ends in a reload may change shownSet_, which is why the
    // list is put back to its value at that time and not to one remembered earlier.
    if (answer == ui::Answer::Yes && SaveGridInto(shownName)) {
      ShowSet(picked);
      modified_ = false;
      cmdApply_->setEnabled(false);
      return;
    }
    // The grid still holds the shown set; so must the list, or the next
    // save would write these rows into the set that was picked.
    SelectQuietly(shownSet_);
  });
}

void frmISModelProps::cmdApply_click() {
  Reporting({"cmdApply_click", texts::kEditorModule}, [&] {
    if (cboLCType_->currentIndex() < 0) return;
    if (!SaveGridInto(SelectedSetName())) return;
    // A disabled button can't keep the focus, so it moves to the list before Apply is switched
    // off.
    cboLCType_->setFocus();
    modified_ = false;
    cmdApply_->setEnabled(false);
  });
}

void frmISModelProps::cmdQuit_Click() {
  Reporting({"cmdQuit_Click", texts::kEditorModule}, [&] {
    if (QueryClose()) close();
  });
}

// Cancel, or Yes with a save that did not succeed, keeps the window open. No lets it close without
// saving.
bool frmISModelProps::QueryClose() {
  if (!modified_) return true;
  ui::Answer answer = prompts_.Message(std::string(texts::kQuitQuestion) + texts::kCrLf + texts::kQuitChoices,
                                       texts::kStyleYesNoCancel);
  if (answer == ui::Answer::Cancel) return false;
  if (answer == ui::Answer::Yes && !SaveGridInto(SelectedSetName())) return false;
  // Also cleared after No, so that the close event that follows Quit finds nothing unsaved and
  // does not ask a second time.
  modified_ = false;
  return true;
}

void frmISModelProps::closeEvent(QCloseEvent* event) {
  // The window's close button and the host's close come here; Quit has
  // asked already and left nothing unsaved.
  bool mayClose = Reporting({"Form_QueryUnload", texts::kEditorModule}, false, [&] { return QueryClose(); });
  if (mayClose) event->accept();
  else event->ignore();
}

// Guards a command that needs the edits saved first; true means it may go on. Unlike QueryClose it
// offers no way to go on without saving: any answer but Yes, or a failed save, stops the command
// and leaves the grid as it is.
bool frmISModelProps::AskToSaveBefore(const char* question) {
  if (!modified_) return true;
  ui::Answer answer =
      prompts_.Message(std::string(question) + texts::kCrLf + texts::kProceedOrReturn, texts::kStyleYesNo);
  if (answer != ui::Answer::Yes) return false;
  if (!SaveGridInto(SelectedSetName())) return false;
  modified_ = false;
  return true;
}

void frmISModelProps::cmdNew_Click() {
  Reporting({"cmdNew_Click", texts::kEditorModule}, [&] {
    if (!AskToSaveBefore(texts::kNewQuestion)) return;
    // The dialog works directly on the document, the list and the grid. A changed number of list
    // entries is the sign that it added a set; an equal one means it was cancelled and nothing
    // here has to follow.
    int before = cboLCType_->count();
    {
      frmAddLCType dialog(document_, *cboLCType_, grid_, prompts_, this);
      dialog.exec();
    }
    if (cboLCType_->count() == before) return;
    // The grid now holds the new set, so shownSet_ must follow the list, or the next switch would
    // offer to save these rows into the set shown before.
    shownSet_ = cboLCType_->currentIndex();
    ResetCurrent(1, 1);
    ResetHistory();
    cboLCType_->setFocus();
    // The new set counts as an unsaved change, so Apply is enabled and Quit or a switch of sets
    // asks about it.
    SetModified();
  });
}

void frmISModelProps::cmdHelp_Click() {
  Reporting({"cmdHelp_Click", texts::kEditorModule}, [&] {
    if (showHelp_) {
      showHelp_();
      return;
    }
    // The window's own help browser is made at the first use and kept, so later clicks bring the
    // same one to the front.
    if (!ownHelp_) ownHelp_ = std::make_unique<viewers::frmHelpBrowser2>(installationFolder_, prompts_);
    ownHelp_->show();
    ownHelp_->raise();
  });
}

}  // namespace quaro::coefficients::forms
