/*
 * Keeps the list's items and selection in memory. Only SetSelectedIndex records a change and calls
 * the handler; Clear resets the selection silently, so selecting index 0 again after a refill
 * counts as a new change.
 */
#include "ui/memory_list_control.h"

#include "util/error.h"

namespace quaro::ui {

void MemoryListControl::Clear() {
  items_.clear();
  selected_ = -1;
}

void MemoryListControl::AddItem(const std::string& text, std::int32_t data) { items_.emplace_back(text, data); }

const std::pair<std::string, std::int32_t>& MemoryListControl::Item(std::int32_t index) const {
  if (index < 0 || index >= Count()) throw Error(errc::kSubscriptOutOfRange, kErrorSource, "Subscript out of range");
  return items_[static_cast<std::size_t>(index)];
}

std::string MemoryListControl::ItemText(std::int32_t index) const { return Item(index).first; }
std::int32_t MemoryListControl::ItemData(std::int32_t index) const { return Item(index).second; }

void MemoryListControl::SetSelectedIndex(std::int32_t index) {
  if (index < -1 || index >= Count()) throw Error(errc::kInvalidProcedureCall, kErrorSource, "Invalid property value");
  if (index == selected_) return;
  // The new state is stored before the handler runs, so a handler that reads the selection sees
  // the new index, and one that sets the same index again returns at once.
  selected_ = index;
  changes_.push_back(index);
  if (handler_) handler_(index);
}

std::vector<std::string> MemoryListControl::Texts() const {
  std::vector<std::string> texts;
  for (const auto& item : items_) texts.push_back(item.first);
  return texts;
}

}  // namespace quaro::ui
