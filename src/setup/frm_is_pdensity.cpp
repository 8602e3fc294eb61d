/*
 * Runs the dialog that picks a density layer, a numeric field of it and a high and a low
 * threshold. The constructor builds and connects the widgets and then loads the layer list from
 * the focus map; a change of layer reloads the field list, and the threshold texts are copied into
 * the read-only Medium boxes. The analysis dialog checks the values through ValidatePDenForm and
 * reads them through Settings. lastLayerPosition_ holds the layer position the field list was
 * filled for, so code that reloads the fields has to keep it in step.
 */
#include "setup/frm_is_pdensity.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "errors/trap.h"
#include "setup/setup_texts.h"
#include "ui/prompts.h"
#include "util/number_text.h"

namespace quaro::setup {

namespace {

template <class Widget>
Widget* Named(Widget* widget, const char* name) {
  widget->setObjectName(name);
  return widget;
}

QLabel* Label(const char* name, const char* caption, QWidget* parent) {
  return Named(new QLabel(QString::fromUtf8(caption), parent), name);
}

std::string Text(const QLineEdit& box) { return box.text().toStdString(); }

std::string Selected(const QComboBox& combo) {
  return combo.currentIndex() < 0 ? std::string() : combo.currentText().toStdString();
}

// Mode 1 accepts the same numeric types for layers and for fields, so a listed layer has at least
// one field to offer.
constexpr std::int16_t kDensityMode = 1;

}  // namespace

// themeList_ and fieldList_ wrap two of the combo boxes, so they must stay declared after them:
// members are initialised in the order of their declaration.
frmISPDensity::frmISPDensity(host::IApplication& application, ui::Prompts& prompts, RunButtonSwitch runButton,
                             QWidget* parent)
    : QDialog(parent),
      application_(application),
      prompts_(prompts),
      runButton_(std::move(runButton)),
      lblPDenTheme_(Label("lblPDenTheme", "Pop. Density Layer", this)),
      cboPDenTheme_(Named(new QComboBox(this), "cboPDenTheme")),
      lblPDenFld_(Label("lblPDenFld", "Definition Field", this)),
      cboPDenFld_(Named(new QComboBox(this), "cboPDenFld")),
      lblHigh_(Label("lblHigh", "High", this)),
      lblHighOp_(Label("lblHighOp", ">=", this)),
      txtHigh_(Named(new QLineEdit(this), "txtHigh")),
      lblMed_(Label("lblMed", "Medium", this)),
      lblBetween_(Label("lblBetween", "between", this)),
      txtMed_{Named(new QLineEdit(this), "txtMed_0"), Named(new QLineEdit(this), "txtMed_1")},
      lblAnd_(Label("lblAnd", "AND", this)),
      lblLow_(Label("lblLow", "Low", this)),
      lblLowOp_(Label("lblLowOp", "<=", this)),
      txtLow_(Named(new QLineEdit(this), "txtLow")),
      cmdOK_(Named(new QPushButton("OK", this), "cmdOK")),
      cmdCancel_(Named(new QPushButton("Cancel", this), "cmdCancel")),
      themeList_(*cboPDenTheme_, kFeatureLayerKind, kDensityMode),
      fieldList_(*cboPDenFld_) {
  setObjectName("frmISPDensity");
  setWindowTitle(texts::kPDensityTitle);
  for (QLineEdit* box : txtMed_) box->setReadOnly(true);

  auto* layout = Named(new QGridLayout(this), "layPDensity");
  layout->addWidget(lblPDenTheme_, 0, 0);
  layout->addWidget(cboPDenTheme_, 0, 1, 1, 4);
  layout->addWidget(lblPDenFld_, 1, 0);
  layout->addWidget(cboPDenFld_, 1, 1, 1, 4);
  layout->addWidget(lblHigh_, 2, 0);
  layout->addWidget(lblHighOp_, 2, 1);
  layout->addWidget(txtHigh_, 2, 2);
  layout->addWidget(lblMed_, 3, 0);
  layout->addWidget(lblBetween_, 3, 1);
  layout->addWidget(txtMed_[0], 3, 2);
  layout->addWidget(lblAnd_, 3, 3);
  layout->addWidget(txtMed_[1], 3, 4);
  layout->addWidget(lblLow_, 4, 0);
  layout->addWidget(lblLowOp_, 4, 1);
  layout->addWidget(txtLow_, 4, 2);
  layout->addWidget(cmdOK_, 5, 3);
  layout->addWidget(cmdCancel_, 5, 4);
  setTabOrder(cboPDenTheme_, cboPDenFld_);
  setTabOrder(cboPDenFld_, txtHigh_);
  setTabOrder(txtHigh_, txtLow_);
  setTabOrder(txtLow_, cmdOK_);
  setTabOrder(cmdOK_, cmdCancel_);

  connect(cboPDenTheme_, &QComboBox::currentIndexChanged, this, [this] { cboPDenTheme_Click(); });
  connect(txtHigh_, &QLineEdit::textChanged, this, [this] { txtHigh_Change(); });
  connect(txtLow_, &QLineEdit::textChanged, this, [this] { txtLow_Change(); });
  connect(cmdOK_, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
  connect(cmdCancel_, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
  // Closing by the window's own button discards the values, as Cancel does.
  setAttribute(Qt::WA_DeleteOnClose);

  Form_Load();
}

void frmISPDensity::Form_Load() {
  Reporting({"Form_Load", texts::kPDensityModule}, [&] {
    map_ = application_.Document().FocusMap();
    themeList_.Fill(*map_, runButton_);
    // An empty list can't select its first entry: the report says so.
    themeList_.List().SetSelectedIndex(0);
    // Selecting position 0 can't load the fields through cboPDenTheme_Click, since it equals the
    // initial lastLayerPosition_ and the handler returns early; LoadFields is therefore called
    // here.
    lastLayerPosition_ = 0;
    LoadFields();
  });
}

void frmISPDensity::LoadFields() {
  LoadFldsCombobox(fieldList_, Selected(*cboPDenTheme_), *map_, kDensityMode);
  fieldList_.SetSelectedIndex(-1);
}

void frmISPDensity::cboPDenTheme_Click() {
  Reporting({"cboPDenTheme_Click", texts::kPDensityModule}, [&] {
    if (!map_) return;
    auto position = static_cast<std::int16_t>(cboPDenTheme_->currentIndex());
    // Choosing the same layer again keeps the chosen field. Going from position 0 to 2 reloads the
    // fields; a second signal for 2 changes nothing.
    if (position == lastLayerPosition_) return;
    LoadFields();
    lastLayerPosition_ = position;
  });
}

// textChanged also fires when Choose sets the text, so the Medium boxes follow there too. High 100
// and Low 10 read as between 100 AND 10.
void frmISPDensity::txtHigh_Change() { txtMed_[0]->setText(txtHigh_->text()); }

void frmISPDensity::txtLow_Change() { txtMed_[1]->setText(txtLow_->text()); }

void frmISPDensity::cmdOK_Click() {
  Reporting({"cmdOK_Click", texts::kPDensityModule}, [&] {
    // hide() leaves the object and its values alive for Settings; close() would delete it because
    // of WA_DeleteOnClose.
    if (ValidatePDenForm()) hide();
  });
}

void frmISPDensity::cmdCancel_Click() {
  Reporting({"cmdCancel_Click", texts::kPDensityModule}, [&] { close(); });
}

bool frmISPDensity::Fail(QWidget& control, const char* message) {
  control.setFocus();
  prompts_.Message(message, ui::MessageStyle{ui::Buttons::Ok, ui::Icon::Exclamation}, "");
  return false;
}

bool frmISPDensity::ValidatePDenForm() {
  return Reporting({"ValidatePDenForm", kModelUtilModule}, false, [&] {
    if (cboPDenTheme_->currentIndex() < 0) return Fail(*cboPDenTheme_, texts::kNoPDenTheme);
    if (cboPDenFld_->currentIndex() < 0) return Fail(*cboPDenFld_, texts::kNoPDenField);
    std::optional<double> high = ParseNumber(Text(*txtHigh_));
    if (!high) return Fail(*txtHigh_, texts::kNotNumeric);
    std::optional<double> low = ParseNumber(Text(*txtLow_));
    if (!low) return Fail(*txtLow_, texts::kNotNumeric);
    // Equal thresholds fail: low 10 with high 10 is refused, low 9 passes. Written as a negation,
    // the test would also refuse a NaN, which compares false with any number.
    if (!(*low < *high)) return Fail(*txtHigh_, texts::kLowNotBelowHigh);
    return true;
  });
}

void frmISPDensity::Choose(const std::string& layer, const std::string& field, const std::string& high,
                           const std::string& low) {
  Reporting({"Choose", texts::kPDensityModule}, [&] {
    if (!map_) return;
    // Choosing another layer runs cboPDenTheme_Click, which reloads the fields, so the field has
    // to be looked up afterwards. A field that isn't found gives index -1, which is no choice.
    if (themeList_.ChooseNamed(layer) && !field.empty()) {
      cboPDenFld_->setCurrentIndex(
          cboPDenFld_->findText(QString::fromStdString(field), Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
    txtHigh_->setText(QString::fromStdString(high));
    txtLow_->setText(QString::fromStdString(low));
  });
}

void frmISPDensity::RefreshLayers() {
  Reporting({"RefreshLayers", texts::kPDensityModule}, [&] {
    if (!map_) return;
    // Both are noted before the reload, which empties the field list. The layer is held as an
    // object, so a renamed one is still recognised below.
    const host::LayerPtr layer = themeList_.Chosen();
    const QString field = cboPDenFld_->currentText();
    themeList_.Refill(*map_, runButton_);
    LoadFields();
    // The same layer may now stand elsewhere: if the item above it went, position 1 becomes 0.
    // Without this, the next change of layer would be compared with a place in the old list.
    lastLayerPosition_ = static_cast<std::int16_t>(cboPDenTheme_->currentIndex());
    if (layer && themeList_.Chosen() == layer)
      cboPDenFld_->setCurrentIndex(cboPDenFld_->findText(field, Qt::MatchExactly | Qt::MatchCaseSensitive));
  });
}

PopDensitySettings frmISPDensity::Settings() const {
  // Thresholds go out as typed text, in the order of the struct's members: High 100 and Low 10
  // give 100, 100, 10, 10.
  return {Selected(*cboPDenTheme_), Selected(*cboPDenFld_), Text(*txtHigh_), Text(*txtMed_[0]), Text(*txtMed_[1]),
          Text(*txtLow_)};
}

}  // namespace quaro::setup
