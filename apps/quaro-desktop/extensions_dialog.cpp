/*
 * Builds one check box per extension entry and keeps boxes_ and extensions_ in the same order, so
 * one index serves both. A toggle runs SetEnabled, which writes the state, reads it back into the
 * box and emits statesChanged, and then ShowDescription fills the label below. Changes take effect
 * at once, so closing the dialog has nothing left to apply.
 */
#include "extensions_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "guarded_call.h"
#include "mnemonics.h"

namespace quaro::desktop {

namespace {

constexpr int kEnabled = static_cast<int>(host::ExtensionState::Enabled);
constexpr int kDisabled = static_cast<int>(host::ExtensionState::Disabled);
constexpr int kUnavailable = static_cast<int>(host::ExtensionState::Unavailable);

}  // namespace

// Only Enabled gives a check mark; Disabled, Unavailable and any other number an extension reports
// leave the box empty.
Qt::CheckState CheckStateFor(int state) { return state == kEnabled ? Qt::Checked : Qt::Unchecked; }

ExtensionsDialog::ExtensionsDialog(std::vector<ExtensionEntry> extensions, QWidget* parent)
    : QDialog(parent), extensions_(std::move(extensions)) {
  setObjectName("extensionsDialog");
  setWindowTitle("Extensions");

  auto* group = new QGroupBox("Select the extensions you want to use.", this);
  group->setObjectName("fraExtensions");
  auto* boxLayout = new QVBoxLayout(group);
  boxLayout->setObjectName("extensionsListLayout");
  QStringList captions;
  for (const ExtensionEntry& entry : extensions_) captions << QString::fromStdString(entry.caption);
  // The Close button keeps its letter.
  captions = WithMnemonics(captions, "c");
  for (std::size_t i = 0; i < extensions_.size(); ++i) {
    const ExtensionEntry& entry = extensions_[i];
    auto* box = new QCheckBox(captions[static_cast<int>(i)], group);
    // Each run of other characters becomes one underscore, so a ProgID "Sample.Tool-2" gives
    // "chkExtension_Sample_Tool_2".
    box->setObjectName("chkExtension_" + QString::fromStdString(entry.progId).replace(QRegularExpression("[^A-Za-z0-9]+"), "_"));
    const int state = ReadState(entry);
    // Set before the connect below, so that showing the current state doesn't write it back to the
    // extension.
    box->setCheckState(CheckStateFor(state));
    box->setEnabled(entry.config != nullptr && state != kUnavailable);
    if (state == kUnavailable) box->setToolTip("Unavailable");
    // The index is captured, not the entry: the loop's reference ends with each pass, while
    // positions stay valid because extensions_ doesn't change after construction. The handler uses
    // description_, which is created further down, so no box may be toggled before that.
    connect(box, &QCheckBox::toggled, this, [this, i](bool checked) {
      SetEnabled(i, checked);
      ShowDescription(i);
    });
    boxLayout->addWidget(box);
    boxes_.push_back(box);
  }

  description_ = new QLabel(this);
  description_->setObjectName("lblDescription");
  description_->setWordWrap(true);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  buttons->setObjectName("extensionsButtons");
  buttons->button(QDialogButtonBox::Close)->setObjectName("cmdClose");
  buttons->button(QDialogButtonBox::Close)->setText("&Close");
  buttons->button(QDialogButtonBox::Close)->setDefault(true);
  // A Close button has the reject role and so emits rejected. Connecting that to accept makes the
  // button end the dialog as accepted.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::accept);

  auto* layout = new QVBoxLayout(this);
  layout->setObjectName("extensionsLayout");
  layout->addWidget(group);
  layout->addWidget(description_);
  layout->addWidget(buttons);
  if (!extensions_.empty()) ShowDescription(0);
}

bool ExtensionsDialog::SetEnabled(std::size_t index, bool enabled) {
  // An index out of range or an entry without a configuration also gives false, with no signal
  // emitted.
  if (index >= extensions_.size() || extensions_[index].config == nullptr) return false;
  host::IExtensionConfig* config = extensions_[index].config;
  const bool written = GuardedCall("IExtensionConfig::SetState", [&] { config->SetState(enabled ? kEnabled : kDisabled); });
  // The box shows what the extension now reports, not what was asked.
  QCheckBox* box = boxes_[index];
  // Without the blocker, putting the box back would emit toggled and call SetEnabled again. If an
  // extension stays at Disabled when asked to enable, unchecking its box would then send it a
  // second, unwanted SetState.
  const QSignalBlocker blocker(box);
  box->setCheckState(CheckStateFor(ReadState(extensions_[index])));
  // Emitted after a failed write too, since the state may have changed anyway. The blocker
  // silences only the box, not the dialog.
  emit statesChanged();
  return written;
}

// The index must be valid, as it isn't checked here. The label is emptied when there is no
// configuration or reading the description fails, so it never keeps another extension's text.
void ExtensionsDialog::ShowDescription(std::size_t index) {
  const ExtensionEntry& entry = extensions_[index];
  if (entry.config == nullptr) {
    description_->clear();
    return;
  }
  description_->setText(QString::fromStdString(
      GuardedValue("IExtensionConfig::Description", std::string{}, [&] { return entry.config->Description(); })));
}

}  // namespace quaro::desktop
