#pragma once

// A QComboBox seen as the product's drop-down list. The list's selection
// handling is the combo box's currentIndexChanged signal; filling the list
// raises none, as the platform's lists raise none while being filled.

#include <QComboBox>
#include <QPointer>

#include "ui/list_control.h"

namespace quaro::ui {

class ComboBoxList final : public IListControl {
 public:
  explicit ComboBoxList(QComboBox& combo) : combo_(&combo) {}

  void Clear() override;
  // Keeps the selection: Qt would select the first item of an empty list.
  void AddItem(const std::string& text, std::int32_t data = 0) override;
  std::int32_t Count() const override;
  // Raise a subscript error outside 0..Count()-1.
  std::string ItemText(std::int32_t index) const override;
  std::int32_t ItemData(std::int32_t index) const override;
  std::int32_t SelectedIndex() const override;
  // Raises an invalid-argument error outside -1..Count()-1.
  void SetSelectedIndex(std::int32_t index) override;

 private:
  QComboBox& Combo() const;
  void CheckIndex(std::int32_t index) const;

  QPointer<QComboBox> combo_;
};

}  // namespace quaro::ui
