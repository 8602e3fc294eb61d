#pragma once

// The tabulated table: one row per zone with at least one classified cell
// (object id = the zone's row id), the zone field, then "VALUE_" and each
// class value found, holding count x cell area.

#include <memory>
#include <string>

#include "host/gdal/raster/zone_layer.h"
#include "host/raster_analysis.h"
#include "tabulation/zone_class_counts.h"

namespace quaro::host::gdal {

inline constexpr const char* kClassFieldPrefix = "VALUE_";

// zoneField is "Value" or, for text keys, the key field; the table is null
// when no zone holds a classified cell. The table keeps the counts and
// makes its rows from them when they are read.
TabulationResult BuildTabulationTable(std::shared_ptr<const tabulation::ZoneClassCounts> counts,
                                      std::shared_ptr<const ZoneKeys> keys, const std::string& zoneField,
                                      double cellArea);

}  // namespace quaro::host::gdal
