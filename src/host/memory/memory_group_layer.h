#pragma once

// An in-memory group layer: member layers in order, extent of all of them.

#include <memory>
#include <string>
#include <vector>

#include "host/memory/memory_layer_base.h"

namespace quaro::host {

class MemoryGroupLayer final : public MemoryLayerBase<IGroupLayer> {
 public:
  explicit MemoryGroupLayer(std::string name, std::vector<LayerPtr> members = {});

  int Count() const override { return static_cast<int>(members_.size()); }
  // Raises a subscript error outside 0..Count()-1.
  LayerPtr Layer(int position) const override;
  void Add(LayerPtr layer) override;
  Envelope Extent() const override;

 private:
  std::vector<LayerPtr> members_;
};

using MemoryGroupLayerPtr = std::shared_ptr<MemoryGroupLayer>;

}  // namespace quaro::host
