#pragma once

// Polygons for the rasterizer from the host's well-known binary, read through OGR.

#include <cstdint>
#include <vector>

#include "tabulation/zone_polygons.h"

namespace quaro::host::gdal {

// Appends the polygons of a polygon, multipolygon or collection of them
// (WKB, any byte order, Z and M ignored), one per part, with the given
// zone; returns how many. Raises an error for other geometry types or
// unreadable WKB.
std::size_t AppendWkbPolygons(const std::vector<std::uint8_t>& wkb, std::uint32_t zone,
                              tabulation::ZonePolygons& polygons);

}  // namespace quaro::host::gdal
