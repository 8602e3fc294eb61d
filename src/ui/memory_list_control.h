#pragma once

// A drop-down list without a screen, for tests: items in memory, every
// change of selection recorded and passed to a callback, which stands in
// for the list's selection handling.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ui/list_control.h"

namespace quaro::ui {

class MemoryListControl final : public IListControl {
 public:
  using SelectionHandler = std::function<void(std::int32_t index)>;

  void Clear() override;
  void AddItem(const std::string& text, std::int32_t data = 0) override;
  std::int32_t Count() const override { return static_cast<std::int32_t>(items_.size()); }
  // Raise a subscript error outside 0..Count()-1.
  std::string ItemText(std::int32_t index) const override;
  std::int32_t ItemData(std::int32_t index) const override;
  std::int32_t SelectedIndex() const override { return selected_; }
  // -1 clears the selection; other values outside the items raise an
  // invalid-argument error and change nothing.
  void SetSelectedIndex(std::int32_t index) override;

  void OnSelectionChanged(SelectionHandler handler) { handler_ = std::move(handler); }
  // The index after each change of selection, in order.
  const std::vector<std::int32_t>& SelectionChanges() const { return changes_; }
  std::vector<std::string> Texts() const;

 private:
  const std::pair<std::string, std::int32_t>& Item(std::int32_t index) const;

  std::vector<std::pair<std::string, std::int32_t>> items_;
  std::int32_t selected_ = -1;
  std::vector<std::int32_t> changes_;
  SelectionHandler handler_;
};

}  // namespace quaro::ui
