#pragma once

// Polygons for the rasterizer from the host's well-known binary, read through OGR.

#include <cstdint>
#include <vector>

#include "tabulation/zone_polygons.h"

namespace quaro::host::gdal {

// The polygons of a polygon, multipolygon or collection of them (WKB, any
// byte order, Z and M ignored) in pixel coordinates, one per part, with
// the given zone. Raises an error for other geometry types or unreadable WKB.
void AppendWkbPolygons(const std::vector<std::uint8_t>& wkb, const tabulation::PixelTransform& toPixels,
                       std::uint32_t zone, std::vector<tabulation::ZonePolygon>& polygons);

}  // namespace quaro::host::gdal
