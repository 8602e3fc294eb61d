#pragma once

// A drop-down or list box as the product's routines fill it: texts with an
// item datum each, 0-based positions, one selection (-1 for none).
// A change of the selection raises the list's selection handling; clearing
// and adding items leave the selection as it was (none after Clear) and
// raise nothing, as the platform's drop-down lists do.

#include <cstdint>
#include <string>

namespace quaro::ui {

class IListControl {
 public:
  virtual ~IListControl() = default;
  virtual void Clear() = 0;
  virtual void AddItem(const std::string& text, std::int32_t data = 0) = 0;
  virtual std::int32_t Count() const = 0;
  virtual std::string ItemText(std::int32_t index) const = 0;
  virtual std::int32_t ItemData(std::int32_t index) const = 0;
  virtual std::int32_t SelectedIndex() const = 0;
  virtual void SetSelectedIndex(std::int32_t index) = 0;
};

}  // namespace quaro::ui
