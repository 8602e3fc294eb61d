#pragma once

// Which units meet a land-cover cell without data, found before the output
// is written so that its "Complete" field is written once: a unit is "N"
// when any of its features (its selected ones, when the layer has a
// selection; a density run's fragments) meets such a cell, its polygon and
// the cell's square both closed.

#include <string>
#include <unordered_set>

#include "host/layer.h"
#include "host/progress.h"
#include "host/raster.h"
#include "host/raster_analysis.h"

namespace quaro::engine {

// The keys, as text, of those units. `keyField` is the field of the
// layer's feature class that groups its features into units; tempFolder
// takes the polygons of the no-data cells for a host that can't search
// for the features itself.
std::unordered_set<std::string> KeysTouchingNoData(host::IRasterAnalysis& analysis, host::IFeatureLayer& units,
                                                   const std::string& keyField, host::IRaster& classes,
                                                   const std::string& tempFolder, const host::Progress& progress);

}  // namespace quaro::engine
