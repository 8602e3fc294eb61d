/*
 * Lays out a layer's property rows as a form of selectable text above a Close button. The
 * constructor copies the rows into labels once, so the dialog doesn't follow later changes to the
 * layer. Object names are derived from the captions, and ValueOf relies on the same derivation to
 * find a text again.
 */
#include "layer_properties_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace quaro::desktop {

namespace {

// "Cell size" becomes "Cellsize", so its text is named "txtCellsize".
QString Identifier(const QString& caption) { return QString(caption).remove(QRegularExpression("[^A-Za-z0-9]")); }

// Each caption's mnemonic: it takes the focus to the text, to copy it.
QString Marked(const QString& caption) {
  // The marked letters must differ from each other and from the C of Close. A caption not listed
  // here is shown without a mnemonic.
  static const QMap<QString, QString> kMarked{
      {"Name", "&Name"},       {"Kind", "&Kind"},         {"Source", "&Source"},       {"Coordinate system", "Coordinate s&ystem"},
      {"Features", "&Features"}, {"Geometry", "&Geometry"}, {"Cells", "Ce&lls"},         {"Cell size", "Cell si&ze"},
      {"Extent", "&Extent"}};
  return kMarked.value(caption, caption);
}

}  // namespace

LayerPropertiesDialog::LayerPropertiesDialog(const LayerProperties& properties, QWidget* parent) : QDialog(parent) {
  setObjectName("layerPropertiesDialog");
  setWindowTitle(QString("Properties of %1").arg(properties.name));
  auto* form = new QFormLayout;
  form->setObjectName("layerPropertiesForm");
  for (const auto& [caption, value] : properties.Rows()) {
    auto* shown = new QLabel(value, this);
    shown->setObjectName("txt" + Identifier(caption));
    // These flags also let the label take the focus, which a plain QLabel refuses and the buddy's
    // mnemonic needs.
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    shown->setWordWrap(true);
    auto* label = new QLabel(Marked(caption) + ":", this);
    label->setObjectName("lbl" + Identifier(caption));
    label->setBuddy(shown);
    form->addRow(label, shown);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  buttons->setObjectName("layerPropertiesButtons");
  QPushButton* close = buttons->button(QDialogButtonBox::Close);
  close->setObjectName("cmdClose");
  close->setText("&Close");
  close->setDefault(true);
  // The Close button has the reject role, so the box emits rejected when it is clicked.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->setObjectName("layerPropertiesLayout");
  layout->addLayout(form);
  layout->addWidget(buttons);
  setMinimumWidth(480);
}

QString LayerPropertiesDialog::ValueOf(const QString& caption) const {
  // Takes the caption as Rows gives it; a row that was left out yields an empty string.
  const auto* shown = findChild<QLabel*>("txt" + Identifier(caption));
  return shown != nullptr ? shown->text() : QString();
}

}  // namespace quaro::desktop
