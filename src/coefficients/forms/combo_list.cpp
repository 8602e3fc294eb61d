/*
 * Fills the combo box with its signals blocked and keeps an empty selection empty, so that adding
 * entries runs no selection handler.
 */
#include "coefficients/forms/combo_list.h"

#include <QSignalBlocker>

namespace quaro::coefficients::forms {

void ComboList::Clear() {
  QSignalBlocker quiet(combo_);
  combo_->clear();
}

void ComboList::AddItem(const std::string& text, std::int32_t data) {
  QSignalBlocker quiet(combo_);
  int before = combo_->currentIndex();
  combo_->addItem(QString::fromStdString(text), data);
  if (before == -1) combo_->setCurrentIndex(-1);
}

}  // namespace quaro::coefficients::forms
