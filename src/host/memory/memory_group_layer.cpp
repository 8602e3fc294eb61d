/*
 * Keeps member layers in the order they were added and shares ownership of them. Constructor and
 * callers both go through Add, so no member is null and Extent can use each one unchecked.
 */
#include "host/memory/memory_group_layer.h"

#include "util/error.h"

namespace quaro::host {

MemoryGroupLayer::MemoryGroupLayer(std::string name, std::vector<LayerPtr> members)
    : MemoryLayerBase(std::move(name)) {
  for (auto& member : members) Add(std::move(member));
}

LayerPtr MemoryGroupLayer::Layer(int position) const {
  // Checked before the cast below, which would turn -1 into a huge index.
  if (position < 0 || position >= Count())
    throw Error(errc::kSubscriptOutOfRange, kErrorSource, "Subscript out of range");
  return members_[static_cast<std::size_t>(position)];
}

void MemoryGroupLayer::Add(LayerPtr layer) {
  if (!layer) throw Error(errc::kObjectNotSet, kErrorSource, "Object variable or With block variable not set");
  members_.push_back(std::move(layer));
}

Envelope MemoryGroupLayer::Extent() const {
  Envelope extent;
  // A nested group answers with the extent of its own members, so the whole tree is covered.
  for (const auto& member : members_) extent.Expand(member->Extent());
  return extent;
}

}  // namespace quaro::host
