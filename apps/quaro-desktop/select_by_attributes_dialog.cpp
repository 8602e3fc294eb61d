/*
 * Builds the dialog that selects a layer's features by one typed condition. The constructor fills
 * the combo boxes, whose items carry the field index and the enumerators as data; Filter reads
 * these back and has BuildAttributeFilter check the typed text. Apply passes a valid filter to the
 * layer, and OK closes the dialog only when Apply succeeds. Reasons for a refusal go to the
 * message label. The layer is held by reference and must outlive the dialog.
 */
#include "select_by_attributes_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

#include "mnemonics.h"
#include "selection.h"

namespace quaro::desktop {

namespace {

struct OperatorChoice {
  const char* text;
  host::CompareOp op;
};
constexpr OperatorChoice kOperators[] = {
    {"=", host::CompareOp::Equal},       {"<>", host::CompareOp::NotEqual},
    {"<", host::CompareOp::Less},        {"<=", host::CompareOp::LessOrEqual},
    {">", host::CompareOp::Greater},     {">=", host::CompareOp::GreaterOrEqual},
    {"starts with", host::CompareOp::StartsWith},
};

struct MethodChoice {
  const char* text;
  host::SelectionMethod method;
};
constexpr MethodChoice kMethods[] = {
    {"Create a new selection", host::SelectionMethod::New},
    {"Add to the current selection", host::SelectionMethod::Add},
    {"Remove from the current selection", host::SelectionMethod::Subtract},
    {"Select from the current selection", host::SelectionMethod::And},
};

}  // namespace

SelectByAttributesDialog::SelectByAttributesDialog(host::IFeatureLayer& layer, QWidget* parent)
    : QDialog(parent), layer_(layer) {
  setObjectName("selectByAttributesDialog");
  setWindowTitle(QString("Select by Attributes - %1").arg(QString::fromStdString(layer.Name())));

  field_ = new QComboBox(this);
  field_->setObjectName("cboField");
  if (auto featureClass = layer.FeatureClass()) {
    for (int i = 0; i < featureClass->FieldCount(); ++i) {
      const host::FieldDef& field = featureClass->Field(i);
      if (field.type == host::FieldType::Geometry) continue;
      // The item carries the field's index in the feature class, because a skipped geometry field
      // shifts the rows: with the geometry at index 1, field 2 stands in row 1.
      field_->addItem(QString::fromStdString(field.name), i);
    }
  }
  operator_ = new QComboBox(this);
  operator_->setObjectName("cboOperator");
  for (const auto& choice : kOperators) operator_->addItem(choice.text, static_cast<int>(choice.op));
  value_ = new QLineEdit(this);
  value_->setObjectName("txtValue");
  method_ = new QComboBox(this);
  method_->setObjectName("cboMethod");
  for (const auto& choice : kMethods) method_->addItem(choice.text, static_cast<int>(choice.method));
  message_ = new QLabel(this);
  message_->setObjectName("lblMessage");
  message_->setWordWrap(true);

  auto* form = new QFormLayout;
  form->setObjectName("selectForm");
  // The letters F, P, V and M here and O and C on the buttons all differ; Operator marks its p
  // because OK has the O. The form makes each label the buddy of its control, so the mnemonic
  // moves the focus there.
  form->addRow("&Field:", field_);
  form->addRow("O&perator:", operator_);
  form->addRow("&Value:", value_);
  form->addRow("&Method:", method_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->setObjectName("selectButtons");
  buttons->button(QDialogButtonBox::Ok)->setObjectName("cmdOK");
  buttons->button(QDialogButtonBox::Ok)->setText("&OK");
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  buttons->button(QDialogButtonBox::Cancel)->setObjectName("cmdCancel");
  buttons->button(QDialogButtonBox::Cancel)->setText("&Cancel");
  auto* layout = new QVBoxLayout(this);
  layout->setObjectName("selectLayout");
  layout->addLayout(form);
  layout->addWidget(message_);
  layout->addWidget(buttons);

  // The form made the row labels itself, and they become children of the dialog only with
  // addLayout, so this loop must come after it. "O&perator:" gives "lblOperator", without the mark
  // and the colon.
  for (QLabel* label : findChildren<QLabel*>()) {
    if (label->objectName().isEmpty()) label->setObjectName("lbl" + WithoutMnemonic(label->text()).remove(':'));
  }
  setTabOrder(field_, operator_);
  setTabOrder(operator_, value_);
  setTabOrder(value_, method_);
  // Connected to OnAccepted and not straight to accept(), so that a refused condition leaves the
  // dialog open.
  connect(buttons, &QDialogButtonBox::accepted, this, &SelectByAttributesDialog::OnAccepted);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

std::optional<host::QueryFilter> SelectByAttributesDialog::Filter() {
  auto featureClass = layer_.FeatureClass();
  if (!featureClass || field_->currentIndex() < 0) {
    message_->setText("The layer has no fields to select by.");
    return std::nullopt;
  }
  const host::FieldDef& field = featureClass->Field(field_->currentData().toInt());
  const auto op = static_cast<host::CompareOp>(operator_->currentData().toInt());
  QString error;
  auto filter = BuildAttributeFilter(field, op, value_->text(), error);
  // The text is empty after a success, which clears the reason left by an earlier try.
  message_->setText(error);
  return filter;
}

bool SelectByAttributesDialog::Apply() {
  auto filter = Filter();
  if (!filter) return false;
  layer_.Select(*filter, static_cast<host::SelectionMethod>(method_->currentData().toInt()));
  return true;
}

void SelectByAttributesDialog::OnAccepted() {
  // An exception from the layer is shown in the dialog, which stays open; Qt doesn't support
  // exceptions that leave a slot.
  try {
    if (Apply()) accept();
  } catch (const std::exception& error) {
    message_->setText(QString::fromUtf8(error.what()));
  }
}

}  // namespace quaro::desktop
