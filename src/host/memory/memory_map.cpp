/*
 * Holds the layers in one vector whose index is the layer's position, and tells subscribers about
 * each edit. Delete, move and rename look the layer up by its address through RequirePosition, so
 * an equal name is no match. The change is made first and announced after it, so a listener that
 * asks the map sees the new state.
 */
#include "host/memory/memory_map.h"

#include "util/error.h"

namespace quaro::host {

LayerPtr MemoryMap::Layer(int position) const {
  // Checked before the cast, which would turn a negative position into a huge index.
  if (position < 0 || position >= LayerCount())
    throw Error(errc::kSubscriptOutOfRange, kErrorSource, "Subscript out of range");
  return layers_[static_cast<std::size_t>(position)];
}

int MemoryMap::PositionOf(const ILayer& layer) const {
  for (int i = 0; i < LayerCount(); ++i)
    if (layers_[static_cast<std::size_t>(i)].get() == &layer) return i;
  return -1;
}

int MemoryMap::RequirePosition(const ILayer& layer) const {
  int position = PositionOf(layer);
  if (position < 0) throw Error(errc::kHost, kErrorSource, "The layer \"" + layer.Name() + "\" is not in the map.");
  return position;
}

void MemoryMap::AddLayer(LayerPtr layer) {
  if (!layer) throw Error(errc::kObjectNotSet, kErrorSource, "Object variable or With block variable not set");
  // Pushes the other layers down by one: adding C to A, B gives C at 0, A at 1, B at 2.
  layers_.insert(layers_.begin(), layer);
  listeners_.Notify([&](IActiveViewEvents& listener) { listener.ItemAdded(*layer); });
}

void MemoryMap::DeleteLayer(const ILayer& layer) {
  int position = RequirePosition(layer);
  // Held until the listeners have heard of it.
  LayerPtr removed = layers_[static_cast<std::size_t>(position)];
  layers_.erase(layers_.begin() + position);
  listeners_.Notify([&](IActiveViewEvents& listener) { listener.ItemDeleted(*removed); });
}

void MemoryMap::MoveLayer(const ILayer& layer, int toIndex) {
  int position = RequirePosition(layer);
  // Refused before the erase, so a failed move leaves the order as it was.
  if (toIndex < 0 || toIndex >= LayerCount())
    throw Error(errc::kSubscriptOutOfRange, kErrorSource, "Subscript out of range");
  LayerPtr moved = layers_[static_cast<std::size_t>(position)];
  layers_.erase(layers_.begin() + position);
  // toIndex is the final position, counted with the layer already taken out: A moved to 2 in A, B,
  // C gives B, C, A.
  layers_.insert(layers_.begin() + toIndex, moved);
  listeners_.Notify([&](IActiveViewEvents& listener) { listener.ItemReordered(*moved, toIndex); });
}

void MemoryMap::RenameLayer(const ILayer& layer, const std::string& name) {
  // Held until the listeners have heard of it.
  LayerPtr renamed = layers_[static_cast<std::size_t>(RequirePosition(layer))];
  // An unchanged name raises no event.
  if (renamed->Name() == name) return;
  const std::string oldName = renamed->Name();
  renamed->SetName(name);
  listeners_.Notify([&](IActiveViewEvents& listener) { listener.ItemRenamed(*renamed, oldName); });
}

void MemoryMap::FireSelectionChanged() {
  listeners_.Notify([](IActiveViewEvents& listener) { listener.SelectionChanged(); });
}

void MemoryMap::FireContentsChanged() {
  listeners_.Notify([](IActiveViewEvents& listener) { listener.ContentsChanged(); });
}

}  // namespace quaro::host
