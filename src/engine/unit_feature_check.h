#pragma once

// Whether the features of a run can be measured as they stand. Units
// without geometry take no part, and the user is told which. A coordinate
// that no coordinate system reaches (not a finite number, or beyond 1e10
// in x or y) stops the run before anything is written: the unit's cells
// can't be found and its area would be wrong.

#include <cstdint>
#include <string>
#include <vector>

#include "host/layer.h"
#include "host/map.h"
#include "params/run_request.h"

namespace quaro::ui {
class Prompts;
}

namespace quaro::engine {

// Walks the analysis layer's features once (only the selected ones when it
// has a selection). Names the units without geometry in an information box
// and goes on; shows the first unit with such a coordinate and returns
// false. Units are named by keyField (by object id when they lack it). A
// read error of the host comes up as it is. The host may read on up to
// `threads` threads (0: one per CPU). The number of features without
// geometry goes to withoutGeometry when given.
bool CheckUnitFeatures(host::IFeatureLayer& layer, const std::string& keyField, ui::Prompts& prompts,
                       int threads = 1, std::int64_t* withoutGeometry = nullptr);

// The coordinate check for layers read whole, named by feature id.
bool CheckLayerCoordinates(host::IFeatureLayer& layer, ui::Prompts& prompts);

// The layers the run lays over its units: the density layer of a density
// run and the layer of each scenario row, those the map holds.
std::vector<host::FeatureLayerPtr> OverlayLayers(const RunRequest& request, const host::IMap& map);

// CheckLayerCoordinates over each of them. Read here first, their read
// errors stop the run, where the overlay (which traps its errors) would
// take a damaged layer for one that doesn't overlap.
bool CheckOverlayFeatures(const RunRequest& request, const host::IMap& map, ui::Prompts& prompts);

}  // namespace quaro::engine
