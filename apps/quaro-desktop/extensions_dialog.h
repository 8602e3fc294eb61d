#pragma once

// Tools > Extensions...: a check box per loaded extension, checked while
// it is enabled; an unavailable extension's box is greyed. Toggling a box
// writes the state (1 enabled, 2 disabled) at once.

#include <QDialog>

#include <vector>

#include "extension_loader.h"

class QCheckBox;
class QLabel;

namespace quaro::desktop {

class ExtensionsDialog : public QDialog {
  Q_OBJECT

 public:
  explicit ExtensionsDialog(std::vector<ExtensionEntry> extensions, QWidget* parent = nullptr);

  const std::vector<QCheckBox*>& CheckBoxes() const { return boxes_; }
  // Writes the state of extension i; false when the extension refused.
  bool SetEnabled(std::size_t index, bool enabled);

 signals:
  void statesChanged();

 private:
  void ShowDescription(std::size_t index);

  std::vector<ExtensionEntry> extensions_;
  std::vector<QCheckBox*> boxes_;
  QLabel* description_;
};

// The extension's state as a check box shows it.
Qt::CheckState CheckStateFor(int state);

}  // namespace quaro::desktop
