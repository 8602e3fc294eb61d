#pragma once

// Whether the features of a run can be measured as they stand. Features
// without geometry, whose shape covers no area, or whose key is empty or
// NULL take no part, and the user is told which. A layer with nothing to
// analyse, and a coordinate that no coordinate system reaches (not a
// finite number, or beyond 1e10 in x or y), stop the run before anything
// is written: the unit's cells can't be found and its area would be wrong.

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

// What the check found: how many features take no part, and why, with
// the first few of each as the notices name them ("UID 7", "FID 3").
struct UnitFeatureFindings {
  std::int64_t withoutGeometry = 0;
  std::int64_t withoutArea = 0;
  std::int64_t withoutKey = 0;
  std::vector<std::string> namedWithoutGeometry;
  std::vector<std::string> namedWithoutArea;
  std::vector<std::string> namedWithoutKey;
};

// Walks the analysis layer's features once (only the selected ones when it
// has a selection). Names the features without geometry, without area and
// without key in an information box each and goes on; shows the first
// unit with such a coordinate, or that the layer has no feature to
// analyse, and returns false. Units are named by keyField (by object id
// when they lack it). A read error of the host comes up as it is. The host
// may read on up to `threads` threads (0: one per CPU). What was found
// goes to findings when given.
bool CheckUnitFeatures(host::IFeatureLayer& layer, const std::string& keyField, ui::Prompts& prompts,
                       int threads = 1, UnitFeatureFindings* findings = nullptr);

// The coordinate check for layers read whole, named by feature id.
bool CheckLayerCoordinates(host::IFeatureLayer& layer, ui::Prompts& prompts);

// The layers the run lays over its units: the density layer of a density
// run and the layer of each scenario row, those the map holds.
std::vector<host::FeatureLayerPtr> OverlayLayers(const RunRequest& request, const host::IMap& map);

// CheckLayerCoordinates over each of them. Read here first, their read
// errors stop the run, where the overlay (which traps its errors) would
// take a damaged layer for one that doesn't overlap. An empty density
// layer stops the run, named.
bool CheckOverlayFeatures(const RunRequest& request, const host::IMap& map, ui::Prompts& prompts);

}  // namespace quaro::engine
