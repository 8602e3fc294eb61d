#pragma once

// The tabulated table: one row per zone with at least one classified cell
// (object id = the zone's row id), the zone field, then "VALUE_" and each
// class value found, holding count x cell area.

#include <memory>
#include <string>

#include "host/gdal/raster/zone_layer.h"
#include "host/raster_analysis.h"
#include "tabulation/zone_class_counts.h"
#include "tabulation/zone_class_weights.h"

namespace quaro::host::gdal {

inline constexpr const char* kClassFieldPrefix = "VALUE_";

// zoneField is "Value" or, for text keys, the key field; the table is null
// when no zone holds a classified cell. The table keeps the counts and
// makes its rows from them when they are read.
TabulationResult BuildTabulationTable(std::shared_ptr<const tabulation::ZoneClassCounts> counts,
                                      std::shared_ptr<const ZoneKeys> keys, const std::string& zoneField,
                                      double cellArea);

// The same from weights: each class field holds weight x cell area; a
// row per zone with a positive classified weight. keepEmpty: a table
// without rows, not null, when no zone has any.
TabulationResult BuildWeightedTabulationTable(std::shared_ptr<const tabulation::ZoneClassWeights> weights,
                                              std::shared_ptr<const ZoneKeys> keys, const std::string& zoneField,
                                              double cellArea, bool keepEmpty);

}  // namespace quaro::host::gdal
