#pragma once

// The drop-down lists of layers and fields that the analysis dialog, its
// scenario rows and the population-density dialog fill from the focus map.
// What qualifies is decided by a layer kind and a filter mode:
//   0  every polygon layer, fields of any type
//   1  polygon layers with a numeric field; numeric fields
//   2  polygon layers with a whole-number, double or text field;
//      whole-number and text fields (a layer whose only such fields are
//      doubles is listed, but offers no field)

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/layer.h"
#include "host/map.h"
#include "ui/list_control.h"

namespace quaro::setup {

inline constexpr const char* kModelUtilModule = "basISModelUtil";
inline constexpr const char* kRasterLayerKind = "RasterLayer";
inline constexpr const char* kFeatureLayerKind = "FeatureLayer";

// Switches the analysis dialog's "Run" button, whichever list is filled;
// empty when no analysis dialog is there to switch.
using RunButtonSwitch = std::function<void(bool enabled)>;

struct LayerEntry {
  std::string name;
  std::int32_t position = 0;  // in the map, 0 for the topmost layer
  bool operator==(const LayerEntry&) const = default;
};

// Fills the list with the qualifying layers, each with its map position as
// datum, and selects the first one. A map without any layer disables the
// run button; otherwise it is enabled, even when nothing qualified.
void CheckLayers(ui::IListControl& list, const std::string& layerKind, const host::IMap& map, std::int16_t mode,
                 const RunButtonSwitch& runButton);

// The qualifying top-level layers in map order; none for an unknown kind.
std::vector<LayerEntry> GetLayerIndex(const std::string& layerKind, const host::IMap& map, std::int16_t mode);

// Whether a feature layer is a polygon layer with a field the mode asks for.
bool GetFThemes(const host::IFeatureLayer& layer, std::int16_t mode);

// Fills the list with the qualifying fields of the named layer; selects none.
void LoadFldsCombobox(ui::IListControl& list, const std::string& layerName, const host::IMap& map,
                      std::int16_t mode);

}  // namespace quaro::setup
