#pragma once

// A drop-down list of the map's layers whose choice follows its layer: the
// list notes which layer of the map stands behind each item, so that when
// the map changes (a layer added, removed, moved or renamed) the list is
// filled anew and the layer chosen before is chosen again while it is still
// listed. A choice whose layer went leaves the list without a choice, so
// that no other layer takes its place unnoticed; a list that was empty takes
// the first layer, as filling does.

#include <QComboBox>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/layer.h"
#include "host/map.h"
#include "setup/layer_lists.h"
#include "ui/qt/combo_box_list.h"

namespace quaro::setup {

class LayerChoice {
 public:
  // layerKind and mode as CheckLayers takes them.
  LayerChoice(QComboBox& combo, std::string layerKind, std::int16_t mode);

  ui::IListControl& List() { return list_; }

  // CheckLayers: the first layer ends chosen.
  void Fill(const host::IMap& map, const RunButtonSwitch& runButton);
  // Fill, then the layer chosen before when it is still listed, or none.
  void Refill(const host::IMap& map, const RunButtonSwitch& runButton);
  // The same items and layers as another list, its first item chosen.
  void CopyFrom(const LayerChoice& other);

  // The layer of the chosen item; nullptr with none chosen or when the
  // layer is gone.
  host::LayerPtr Chosen() const;
  // Chooses the first item of that name; false (the choice as it was) when
  // none is listed.
  bool ChooseNamed(const std::string& name);

 private:
  ui::ComboBoxList list_;
  std::string layerKind_;
  std::int16_t mode_;
  // The map's layers by position when the list was filled: an item's datum
  // is its layer's position then.
  std::vector<std::weak_ptr<host::ILayer>> layers_;
};

}  // namespace quaro::setup
