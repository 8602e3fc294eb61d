/*
 * Asks for a new set's name and an optional model set, and on OK changes the editor's own list and
 * grid. The order there is fixed: check the name, add it, select it, then fill the grid, because
 * selecting makes the editor refill that grid. The document is only read, to list the sets and to
 * copy a model's rows. Each handler runs inside Reporting.
 */
#include "coefficients/forms/frm_add_lc_type.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>

#include "coefficients/coefficient_store.h"
#include "coefficients/forms/blank_trim.h"
#include "coefficients/forms/editor_texts.h"
#include "coefficients/forms/lc_grid_routines.h"
#include "errors/trap.h"
#include "ui/prompts.h"

namespace quaro::coefficients::forms {

// The labels, fields and buttons belong to the dialog as their Qt parent. The document, the
// editor's list and the prompts are held by reference and must outlive it. `list_` wraps
// cboLCType_, so it has to stay declared after that member.
frmAddLCType::frmAddLCType(const clsISModelProperties& pISMP, QComboBox& editorList, LCGrid editorGrid,
                           ui::Prompts& prompts, QWidget* parent)
    : QDialog(parent),
      document_(pISMP),
      editorList_(editorList),
      editorGrid_(editorGrid),
      prompts_(prompts),
      lblLCType_(new QLabel(QStringLiteral("Coefficient &Set"), this)),
      txtLCType_(new QLineEdit(this)),
      ChkModelAfter_(new QCheckBox(QStringLiteral("&Model after existing Coefficient Set"), this)),
      lblModelAfter_(new QLabel(QStringLiteral("Model &After"), this)),
      cboLCType_(new QComboBox(this)),
      cmdOK_(new QPushButton(QStringLiteral("&OK"), this)),
      cmdCancel_(new QPushButton(QStringLiteral("&Cancel"), this)),
      list_(*cboLCType_) {
  setObjectName("frmAddLCType");
  setWindowTitle(QString::fromUtf8(texts::kAddSetTitle));
  setModal(true);
  lblLCType_->setObjectName("lblLCType");
  txtLCType_->setObjectName("txtLCType");
  ChkModelAfter_->setObjectName("ChkModelAfter");
  lblModelAfter_->setObjectName("lblModelAfter");
  cboLCType_->setObjectName("cboLCType");
  cmdOK_->setObjectName("cmdOK");
  cmdCancel_->setObjectName("cmdCancel");
  // Push buttons in a QDialog are auto-default and take over Enter when focused; with that off, OK
  // stays the default button.
  cmdOK_->setAutoDefault(false);
  cmdCancel_->setAutoDefault(false);
  // Enter is OK; Escape is Cancel, as in every dialog.
  cmdOK_->setDefault(true);
  lblLCType_->setBuddy(txtLCType_);
  lblModelAfter_->setBuddy(cboLCType_);

  auto* fields = new QGridLayout;
  fields->addWidget(lblLCType_, 0, 0);
  fields->addWidget(txtLCType_, 0, 1);
  fields->addWidget(ChkModelAfter_, 1, 0, 1, 2);
  fields->addWidget(lblModelAfter_, 2, 0);
  fields->addWidget(cboLCType_, 2, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdOK_);
  buttons->addWidget(cmdCancel_);
  auto* layout = new QVBoxLayout(this);
  fields->setObjectName("layFields");
  buttons->setObjectName("layButtons");
  layout->setObjectName("layDialog");
  layout->addLayout(fields);
  layout->addLayout(buttons);
  setTabOrder(txtLCType_, ChkModelAfter_);
  setTabOrder(ChkModelAfter_, cboLCType_);
  setTabOrder(cboLCType_, cmdOK_);
  setTabOrder(cmdOK_, cmdCancel_);

  connect(ChkModelAfter_, &QCheckBox::toggled, this, [this] { ChkModelAfter_Click(); });
  connect(cmdOK_, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
  connect(cmdCancel_, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
  Form_Load();
}

void frmAddLCType::Form_Load() {
  Reporting({"Form_Load", texts::kAddSetModule}, [&] {
    LoadLCTypeCombobox(list_, document_);
    // A new check box is already clear, so this emits no toggled signal and ChkModelAfter_Click
    // doesn't run; the list and its label are therefore disabled by hand.
    ChkModelAfter_->setChecked(false);
    cboLCType_->setEnabled(false);
    lblModelAfter_->setEnabled(false);
  });
}

void frmAddLCType::ChkModelAfter_Click() {
  Reporting({"ChkModelAfter_Click", texts::kAddSetModule}, [&] {
    bool checked = ChkModelAfter_->isChecked();
    cboLCType_->setEnabled(checked);
    lblModelAfter_->setEnabled(checked);
  });
}

void frmAddLCType::cmdCancel_Click() {
  Reporting({"cmdCancel_Click", texts::kAddSetModule}, [&] { reject(); });
}

void frmAddLCType::cmdOK_Click() {
  Reporting({"cmdOK_Click", texts::kAddSetModule}, [&] {
    std::string typed = txtLCType_->text().toStdString();
    // OK with an empty field closes the dialog like Cancel and changes nothing.
    if (typed.empty()) {
      reject();
      return;
    }
    std::string name = TrimBlanks(typed);
    ui::ComboBoxList editorNames(editorList_);
    // Compared with the editor's list and not with the document, so a name that was added but not
    // yet saved counts as taken too. The trimmed name is compared and added, the typed one is
    // shown in the message.
    if (inComboBox(editorNames, name)) {
      prompts_.Message(texts::kNotUniqueStart + typed + texts::kNotUniqueEnd, texts::kStyleExclamationOk);
      return;
    }
    // Selecting the new name runs the editor's set switch, which shows the
    // (not yet existing) set as one empty row.
    editorNames.AddItem(name, 0);
    editorList_.setCurrentIndex(editorList_.count() - 1);

    // Blocked only now, after the set switch has run, and until the handler ends: the fill below
    // sends no cell signals to the editor.
    QSignalBlocker quiet(editorGrid_.Table());
    // A ticked box with no set selected has index -1 and gets the empty grid as well.
    if (ChkModelAfter_->isChecked() && cboLCType_->currentIndex() >= 0) {
      LoadLCGrid(editorGrid_, cboLCType_->currentText().toStdString(), document_);
    } else {
      editorGrid_.ClearTexts();
      SetLCGridHeaders(editorGrid_);
      editorGrid_.SetRows(3);
    }
    accept();
  });
}

}  // namespace quaro::coefficients::forms
