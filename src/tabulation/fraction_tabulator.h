// The fraction pass: each cell weighs for each zone with the exact part of it that the zone's polygons cover.
//
// Windows as in the counting pass; whole cells are counted span by span as
// there, boundary cells add their fractions. Overlapping zones each get
// their own parts of a cell. Memory per thread is one window.

#pragma once

#include <cstddef>

#include "tabulation/parallel_windows.h"
#include "tabulation/zone_class_weights.h"
#include "tabulation/zone_polygons.h"
#include "tabulation/zone_tabulator.h"

namespace quaro::tabulation {

// Raises a TabulationError as CountZoneClasses does.
ZoneClassWeights WeighZoneClasses(const ZonePolygons& zones, std::size_t zoneCount, const ClassRasterInfo& classes,
                                  const TabulationOptions& options, const ProgressCheck& check);

}  // namespace quaro::tabulation
