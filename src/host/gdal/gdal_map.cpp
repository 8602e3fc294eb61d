/*
 * Keeps the layers in a vector and tells listeners of each addition, removal, move or renaming
 * once it is done. Layers are recognised by address, not by name, so callers must pass the very
 * object the map holds. Subscriptions and the selection watches on feature layers hold the
 * listener table weakly, so they may outlive the map. Units and coordinate system are worked out
 * from the layers at each call, so they follow every change of order.
 */
#include "host/gdal/gdal_map.h"

#include <algorithm>
#include <optional>

#include "host/gdal/gdal_layers.h"
#include "util/error.h"

namespace quaro::host::gdal {

struct GdalMap::Listeners {
  std::map<int, IActiveViewEvents*> byId;
  int nextId = 0;

  template <class Call>
  void Tell(Call&& call) {
    auto copy = byId;  // a listener may unsubscribe while told
    // The lookup in byId skips a listener that was removed by another one earlier in this round.
    for (auto& [id, listener] : copy)
      if (byId.count(id)) call(*listener);
  }
};

namespace {

// Searches groups depth first, in member order. An invalid layer or an unknown reference gives
// nothing, so the caller goes on to the next layer.
std::optional<SpatialReference> FirstKnownReference(const ILayer& layer) {
  if (auto* group = dynamic_cast<const IGroupLayer*>(&layer)) {
    for (int i = 0; i < group->Count(); ++i)
      if (auto reference = FirstKnownReference(*group->Layer(i))) return reference;
    return std::nullopt;
  }
  if (!layer.Valid()) return std::nullopt;
  SpatialReference reference;
  if (auto* feature = dynamic_cast<const IFeatureLayer*>(&layer)) {
    if (auto featureClass = feature->FeatureClass()) reference = featureClass->GetSpatialReference();
  } else if (auto* raster = dynamic_cast<const IRasterLayer*>(&layer)) {
    if (auto data = raster->Raster()) reference = data->GetSpatialReference();
  }
  if (reference.IsUnknown()) return std::nullopt;
  return reference;
}

// The map's own pointer to a layer, looked for in group layers too.
LayerPtr Holding(const std::vector<LayerPtr>& layers, const ILayer& layer) {
  for (const LayerPtr& held : layers) {
    if (held.get() == &layer) return held;
    if (auto group = AsGroupLayer(held)) {
      // Members are gathered by position into a vector, the form the recursive call takes, so
      // groups within groups are searched too.
      std::vector<LayerPtr> members;
      for (int i = 0; i < group->Count(); ++i) members.push_back(group->Layer(i));
      if (LayerPtr found = Holding(members, layer)) return found;
    }
  }
  return nullptr;
}

}  // namespace

GdalMap::GdalMap(std::string name) : name_(std::move(name)), listeners_(std::make_shared<Listeners>()) {}

GdalMap::~GdalMap() = default;

LayerPtr GdalMap::Layer(int position) const {
  if (position < 0 || position >= LayerCount())
    throw Error(errc::kSubscriptOutOfRange, kErrorSource, "Subscript out of range");
  return layers_[static_cast<std::size_t>(position)];
}

MapUnits GdalMap::Units() const { return GetSpatialReference().units; }

SpatialReference GdalMap::GetSpatialReference() const {
  for (const LayerPtr& layer : layers_)
    if (auto reference = FirstKnownReference(*layer)) return *reference;
  return {};
}

void GdalMap::AddLayer(LayerPtr layer) {
  if (!layer) throw Error(errc::kObjectNotSet, kErrorSource, "Object variable or With block variable not set");
  layers_.insert(layers_.begin(), layer);
  // Set before the listeners are told, so that a selection one of them makes while handling
  // ItemAdded is already relayed.
  WatchSelection(layer);
  listeners_->Tell([&](IActiveViewEvents& listener) { listener.ItemAdded(*layer); });
}

void GdalMap::DeleteLayer(const ILayer& layer) {
  int index = IndexOf(layer);
  if (index < 0) return;
  // Keeps the layer alive past the erase, which may drop the last other reference; the watch's key
  // and the listeners still need it.
  LayerPtr removed = layers_[static_cast<std::size_t>(index)];
  layers_.erase(layers_.begin() + index);
  // Watches are keyed by address, so the entry has to go with the layer: a later layer could get
  // the same address.
  selectionWatches_.erase(removed.get());
  listeners_->Tell([&](IActiveViewEvents& listener) { listener.ItemDeleted(*removed); });
}

void GdalMap::MoveLayer(const ILayer& layer, int toIndex) {
  int index = IndexOf(layer);
  if (index < 0) return;
  // The layer was found, so there is at least one and the upper bound isn't negative. toIndex is
  // the final position, counted after the removal: moving A to 2 in A, B, C, D leaves B, C, D,
  // then gives B, C, A, D.
  toIndex = std::clamp(toIndex, 0, LayerCount() - 1);
  LayerPtr moved = layers_[static_cast<std::size_t>(index)];
  layers_.erase(layers_.begin() + index);
  layers_.insert(layers_.begin() + toIndex, moved);
  listeners_->Tell([&](IActiveViewEvents& listener) { listener.ItemReordered(*moved, toIndex); });
}

void GdalMap::RenameLayer(const ILayer& layer, const std::string& name) {
  // The caller's reference is const; the map's own pointer allows the renaming and keeps the layer
  // alive while listeners are told.
  LayerPtr renamed = Holding(layers_, layer);
  if (!renamed || renamed->Name() == name) return;
  // Copied before SetName, since the listeners are given the old name after the change.
  const std::string oldName = renamed->Name();
  renamed->SetName(name);
  listeners_->Tell([&](IActiveViewEvents& listener) { listener.ItemRenamed(*renamed, oldName); });
}

// Goes through DeleteLayer, so listeners get ItemDeleted for each layer, from the top down, and
// the selection watches are dropped too.
void GdalMap::ClearLayers() {
  while (!layers_.empty()) DeleteLayer(*layers_.front());
}

int GdalMap::IndexOf(const ILayer& layer) const {
  // Looks at the top level only, so DeleteLayer and MoveLayer ignore a layer inside a group, while
  // RenameLayer finds it through Holding.
  for (std::size_t i = 0; i < layers_.size(); ++i)
    if (layers_[i].get() == &layer) return static_cast<int>(i);
  return -1;
}

Subscription GdalMap::Subscribe(IActiveViewEvents& listener) {
  int id = listeners_->nextId++;
  listeners_->byId[id] = &listener;
  std::weak_ptr<Listeners> weak = listeners_;
  return Subscription([weak, id] {
    if (auto listeners = weak.lock()) listeners->byId.erase(id);
  });
}

void GdalMap::NotifyContentsChanged() {
  listeners_->Tell([](IActiveViewEvents& listener) { listener.ContentsChanged(); });
}

void GdalMap::WatchSelection(const LayerPtr& layer) {
  auto* feature = dynamic_cast<GdalFeatureLayer*>(layer.get());
  if (!feature) return;
  std::weak_ptr<Listeners> weak = listeners_;
  selectionWatches_[layer.get()] = feature->OnSelectionChanged([weak] {
    if (auto listeners = weak.lock()) listeners->Tell([](IActiveViewEvents& listener) { listener.SelectionChanged(); });
  });
}

}  // namespace quaro::host::gdal
