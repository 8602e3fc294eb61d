#pragma once

// A QComboBox seen as the list control that the coefficient routines fill.
// Filling it never changes the selection (a Qt combo box would select its
// first entry by itself), so a set switch runs only when someone selects.

#include <QComboBox>

#include "ui/list_control.h"

namespace quaro::coefficients::forms {

class ComboList final : public ui::IListControl {
 public:
  explicit ComboList(QComboBox& combo) : combo_(&combo) {}

  void Clear() override;
  void AddItem(const std::string& text, std::int32_t data) override;
  std::int32_t Count() const override { return combo_->count(); }
  std::string ItemText(std::int32_t index) const override { return combo_->itemText(index).toStdString(); }
  std::int32_t ItemData(std::int32_t index) const override { return combo_->itemData(index).toInt(); }
  std::int32_t SelectedIndex() const override { return combo_->currentIndex(); }
  void SetSelectedIndex(std::int32_t index) override { combo_->setCurrentIndex(index); }

 private:
  QComboBox* combo_;
};

}  // namespace quaro::coefficients::forms
