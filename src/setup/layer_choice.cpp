/*
 * Fills a drop-down list with map layers and keeps weak references to the map's layers beside it.
 * An item's datum is an index into layers_, which is how Chosen gets from the selected item to a
 * layer. Refill relies on this to find the same layer object again after the map has changed.
 */
#include "setup/layer_choice.h"

namespace quaro::setup {

LayerChoice::LayerChoice(QComboBox& combo, std::string layerKind, std::int16_t mode)
    : list_(combo), layerKind_(std::move(layerKind)), mode_(mode) {}

void LayerChoice::Fill(const host::IMap& map, const RunButtonSwitch& runButton) {
  CheckLayers(list_, layerKind_, map, mode_, runButton);
  layers_.clear();
  // Unlisted layers go in too, so that positions match: if position 2 alone is listed, its datum 2
  // still finds layers_[2].
  for (int position = 0; position < map.LayerCount(); ++position) layers_.push_back(map.Layer(position));
}

void LayerChoice::Refill(const host::IMap& map, const RunButtonSwitch& runButton) {
  const bool hadItems = list_.Count() > 0;
  // Must be read before Fill, which replaces both the items and layers_.
  const host::LayerPtr chosen = Chosen();
  Fill(map, runButton);
  // A list that offered nothing before takes the first layer, as filling
  // does; otherwise no other layer steps in for a choice that went.
  if (!hadItems) return;
  for (std::int32_t i = 0; i < list_.Count(); ++i) {
    const auto position = static_cast<std::size_t>(list_.ItemData(i));
    if (chosen && position < layers_.size() && layers_[position].lock() == chosen) {
      list_.SetSelectedIndex(i);
      return;
    }
  }
  list_.SetSelectedIndex(-1);
}

void LayerChoice::CopyFrom(const LayerChoice& other) {
  list_.Clear();
  for (std::int32_t i = 0; i < other.list_.Count(); ++i) {
    list_.AddItem(other.list_.ItemText(i), other.list_.ItemData(i));
    // Inside the loop, so that copying an empty list selects nothing.
    list_.SetSelectedIndex(0);
  }
  layers_ = other.layers_;
}

host::LayerPtr LayerChoice::Chosen() const {
  const std::int32_t selected = list_.SelectedIndex();
  if (selected < 0) return nullptr;
  const auto position = static_cast<std::size_t>(list_.ItemData(selected));
  return position < layers_.size() ? layers_[position].lock() : nullptr;
}

bool LayerChoice::ChooseNamed(const std::string& name) {
  for (std::int32_t i = 0; i < list_.Count(); ++i) {
    if (list_.ItemText(i) != name) continue;
    list_.SetSelectedIndex(i);
    return true;
  }
  return false;
}

}  // namespace quaro::setup
