#include "coefficients/forms/frm_is_model_props.h"

#include <QAction>
#include <QComboBox>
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
#include "viewers/frm_help_browser2.h"
#include "viewers/twips.h"

namespace quaro::coefficients::forms {
namespace {

constexpr int kRowHeightTwips = 300;

// Places a control by its position and size in twips.
void PlaceTwips(QWidget& control, int left, int top, int width, int height) {
  const QWidget& basis = control;
  control.setGeometry(viewers::TwipsToPixelsX(left, basis), viewers::TwipsToPixelsY(top, basis),
                      viewers::TwipsToPixelsX(width, basis), viewers::TwipsToPixelsY(height, basis));
}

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

}  // namespace

frmISModelProps::frmISModelProps(std::filesystem::path installationFolder, ui::Prompts& prompts, ShowHelp showHelp,
                                 QWidget* parent)
    : QWidget(parent),
      installationFolder_(std::move(installationFolder)),
      storePath_(coefficients::StorePath(installationFolder_)),
      store_(storePath_, [this] { return AskStoreChanged(); }, [this] { ShowReloadedStore(); }),
      prompts_(prompts),
      showHelp_(std::move(showHelp)),
      cboLCType_(new QComboBox(this)),
      grdLCDef_(new QTableWidget(this)),
      txtActiveCell_(new QLineEdit(this)),
      cmdApply_(Button(this, "cmdApply", "Apply")),
      cmdQuit_(Button(this, "cmdQuit", "Quit")),
      cmdNew_(Button(this, "cmdNew", "New...")),
      cmdHelp_(Button(this, "cmdHelp", "Help")),
      CmdImport_(Button(this, "CmdImport", "Import...")),
      CmdExport_(Button(this, "CmdExport", "Export...")),
      CmdMerge_(Button(this, "CmdMerge", "Merge...")),
      lblCoefficientSet_(Label(this, "Label1_0", "Coefficient Set")),
      lblClass_(Label(this, "Label1_1", "Class")),
      lblCoefficients_(Label(this, "Label1_2", "Coefficients")),
      MnuFGridRows_(new QMenu(QStringLiteral("Row Popup"), this)),
      MnuFGridAddRow_(MnuFGridRows_->addAction(QStringLiteral("Add a Row"))),
      MnuFGridInsRow_(MnuFGridRows_->addAction(QStringLiteral("Insert a Row"))),
      MnuFGridDelRow_(MnuFGridRows_->addAction(QStringLiteral("Delete a Row"))),
      grid_(*grdLCDef_),
      list_(*cboLCType_) {
  BuildControls();
  PlaceControls();
  ConnectControls();
}

frmISModelProps::~frmISModelProps() = default;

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

  setTabOrder(cboLCType_, grdLCDef_);
  setTabOrder(grdLCDef_, cmdApply_);
  setTabOrder(cmdApply_, cmdQuit_);
  setTabOrder(cmdQuit_, cmdNew_);
  setTabOrder(cmdNew_, CmdImport_);
  setTabOrder(CmdImport_, CmdExport_);
  setTabOrder(CmdExport_, CmdMerge_);
  setTabOrder(CmdMerge_, cmdHelp_);
}

void frmISModelProps::PlaceControls() {
  // Six columns of 400 + 775 + 2600 + 3 x 965 twips, and room for a scroll bar.
  constexpr int kGridLeft = 120, kGridTop = 840, kGridWidth = 7040, kGridHeight = 3900;
  PlaceTwips(*lblCoefficientSet_, 120, 180, 1300, 300);
  PlaceTwips(*cboLCType_, 1560, 120, 3600, 360);
  PlaceTwips(*lblClass_, kGridLeft + 400, 540, 775 + 2600, 280);
  PlaceTwips(*lblCoefficients_, kGridLeft + 400 + 775 + 2600, 540, 3 * 965, 280);
  PlaceTwips(*grdLCDef_, kGridLeft, kGridTop, kGridWidth, kGridHeight);
  constexpr int kButtonLeft = 7440, kButtonWidth = 1200, kButtonHeight = 375, kStep = 480;
  int top = kGridTop;
  for (QPushButton* button : {cmdApply_, cmdQuit_, cmdNew_, CmdImport_, CmdExport_, CmdMerge_, cmdHelp_}) {
    PlaceTwips(*button, kButtonLeft, top, kButtonWidth, kButtonHeight);
    top += kStep;
  }
  setFixedSize(viewers::TwipsToPixelsX(8800, *this), viewers::TwipsToPixelsY(kGridTop + kGridHeight + 240, *this));
}

void frmISModelProps::ConnectControls() {
  connect(cboLCType_, &QComboBox::currentIndexChanged, this, [this] { cboLCType_Click(); });
  connect(cmdApply_, &QPushButton::clicked, this, [this] { cmdApply_click(); });
  connect(cmdQuit_, &QPushButton::clicked, this, [this] { cmdQuit_Click(); });
  connect(cmdNew_, &QPushButton::clicked, this, [this] { cmdNew_Click(); });
  connect(cmdHelp_, &QPushButton::clicked, this, [this] { cmdHelp_Click(); });
  connect(CmdImport_, &QPushButton::clicked, this, [this] { cmdImport_Click(); });
  connect(CmdExport_, &QPushButton::clicked, this, [this] { cmdExport_Click(); });
  connect(CmdMerge_, &QPushButton::clicked, this, [this] { cmdMerge_Click(); });
  connect(MnuFGridAddRow_, &QAction::triggered, this, [this] { MnuFGridAddRow_Click(); });
  connect(MnuFGridInsRow_, &QAction::triggered, this, [this] { MnuFGridInsRow_Click(); });
  connect(MnuFGridDelRow_, &QAction::triggered, this, [this] { MnuFGridDelRow_Click(); });
  connect(grdLCDef_, &QTableWidget::currentCellChanged, this,
          [this](int row, int col) { grdLCDef_CurrentCellChanged(row, col); });
  connect(grdLCDef_, &QTableWidget::cellDoubleClicked, this, [this] { grdLCDef_DblClick(); });
  connect(grdLCDef_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { grdLCDef_Scroll(); });
  connect(grdLCDef_->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { grdLCDef_Scroll(); });
  connect(txtActiveCell_, &QLineEdit::textChanged, this, [this] { txtActiveCell_Change(); });
  grdLCDef_->installEventFilter(this);
  grdLCDef_->viewport()->installEventFilter(this);
  txtActiveCell_->installEventFilter(this);
}

bool frmISModelProps::Form_Load() {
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
      cboLCType_->setCurrentIndex(0);
    }
    SetLCGridHeaders(grid_);
    ResetCurrent(1, 1);
  });
  return true;
}

std::string frmISModelProps::SelectedSetName() const { return cboLCType_->currentText().toStdString(); }

void frmISModelProps::SelectQuietly(int position) {
  QSignalBlocker quiet(cboLCType_);
  cboLCType_->setCurrentIndex(position);
}

void frmISModelProps::ShowSet(int position) {
  {
    QSignalBlocker quiet(grdLCDef_);
    HideEditBox();
    LoadLCGrid(grid_, cboLCType_->itemText(position).toStdString(), document_);
  }
  shownSet_ = position;
  ResetCurrent(1, 1);
}

void frmISModelProps::SetModified() {
  modified_ = true;
  cmdApply_->setEnabled(true);
}

void frmISModelProps::ShowSaveFailure() {
  prompts_.Message(texts::kSaveFailedStart + storePath_.string() + texts::kPathEnd, texts::kStyleCriticalOkCancel);
}

bool frmISModelProps::SaveGridInto(const std::string& setName) {
  if (std::optional<RefusedCell> bad = FirstRefusedCell(grid_)) {
    prompts_.Message(RefusedCellMessage(*bad), texts::kStyleExclamationOk);
    MoveCurrent(bad->row, bad->col);
    return false;
  }
  {
    QSignalBlocker quiet(grdLCDef_);
    HideEditBox();
    if (!SaveModelPropUpdates(grid_, setName, document_)) return false;
  }
  // Dropping empty rows may have taken the current cell with it.
  ResetCurrent(std::min(std::max(grid_.Row(), 1), std::max(grid_.LastRow(), 1)), std::max(grid_.Col(), 1));
  StoreSave saved = store_.Save(document_);
  if (saved == StoreSave::Failed) ShowSaveFailure();
  return saved == StoreSave::Saved;
}

StoreChangedChoice frmISModelProps::AskStoreChanged() {
  namespace msg = coefficients::messages;
  ui::Answer answer = prompts_.Message(msg::kStoreChangedStart + storePath_.string() + msg::kStoreChangedEnd +
                                           texts::kCrLf + msg::kStoreChangedChoices,
                                       msg::kStyleExclamationYesNoCancel);
  if (answer == ui::Answer::Yes) return StoreChangedChoice::Reload;
  return answer == ui::Answer::No ? StoreChangedChoice::Overwrite : StoreChangedChoice::Cancel;
}

// The document now holds the store as the other program left it: the list
// and the grid follow, on the same set where it is still there.
void frmISModelProps::ShowReloadedStore() {
  QString shown = shownSet_ >= 0 ? cboLCType_->itemText(shownSet_) : QString();
  {
    QSignalBlocker quiet(cboLCType_);
    LoadLCTypeCombobox(list_, document_);
    cboLCType_->setCurrentIndex(std::max(cboLCType_->findText(shown, Qt::MatchExactly | Qt::MatchCaseSensitive), 0));
  }
  modified_ = false;
  cmdApply_->setEnabled(false);
  ShowSet(cboLCType_->currentIndex());  // with no set left, one empty row
}

void frmISModelProps::cboLCType_Click() {
  if (switching_) return;
  Reporting({"cboLCType_Click", texts::kEditorModule}, [&] {
    int picked = cboLCType_->currentIndex();
    if (picked < 0 || picked == shownSet_) return;
    if (!modified_) {
      ShowSet(picked);
      return;
    }
    QScopedValueRollback<bool> asking(switching_, true);
    std::string shownName = cboLCType_->itemText(shownSet_).toStdString();
    ui::Answer answer = prompts_.Message(std::string(texts::kSwitchQuestion) + texts::kCrLf + texts::kSwitchSaveTo +
                                             shownName + texts::kSwitchProceed,
                                         texts::kStyleYesNo);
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
    cboLCType_->setFocus();
    modified_ = false;
    cmdApply_->setEnabled(false);
  });
}

void frmISModelProps::cmdQuit_Click() {
  Reporting({"cmdQuit_Click", texts::kEditorModule}, [&] {
    if (modified_) {
      ui::Answer answer = prompts_.Message(std::string(texts::kQuitQuestion) + texts::kCrLf + texts::kQuitChoices,
                                           texts::kStyleYesNoCancel);
      if (answer == ui::Answer::Cancel) return;
      if (answer == ui::Answer::Yes && !SaveGridInto(SelectedSetName())) return;
      modified_ = false;
    }
    close();
  });
}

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
    int before = cboLCType_->count();
    {
      frmAddLCType dialog(document_, *cboLCType_, grid_, prompts_, this);
      dialog.exec();
    }
    if (cboLCType_->count() == before) return;
    shownSet_ = cboLCType_->currentIndex();
    ResetCurrent(1, 1);
    cboLCType_->setFocus();
    SetModified();
  });
}

void frmISModelProps::cmdHelp_Click() {
  Reporting({"cmdHelp_Click", texts::kEditorModule}, [&] {
    if (showHelp_) {
      showHelp_();
      return;
    }
    if (!ownHelp_) ownHelp_ = std::make_unique<viewers::frmHelpBrowser2>(installationFolder_, prompts_);
    ownHelp_->show();
    ownHelp_->raise();
  });
}

}  // namespace quaro::coefficients::forms
