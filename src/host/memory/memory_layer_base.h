#pragma once

// Name, visibility and validity, which every in-memory layer keeps the same
// way. A test makes a layer whose data source is gone with SetValid(false).

#include <string>
#include <utility>

#include "host/layer.h"

namespace quaro::host {

template <class Interface>
class MemoryLayerBase : public Interface {
 public:
  std::string Name() const override { return name_; }
  void SetName(const std::string& name) override { name_ = name; }
  bool Valid() const override { return valid_; }
  void SetValid(bool valid) { valid_ = valid; }
  bool Visible() const override { return visible_; }
  void SetVisible(bool visible) override { visible_ = visible; }

 protected:
  explicit MemoryLayerBase(std::string name) : name_(std::move(name)) {}

 private:
  std::string name_;
  bool valid_ = true;
  bool visible_ = true;
};

}  // namespace quaro::host
