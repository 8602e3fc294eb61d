#pragma once

#include <vector>

#include "host/gdal/raster/zone_polygons.h"

namespace quaro::host::gdal {

// The polygons of a polygon, multipolygon or collection of them (WKB, any
// byte order, Z and M ignored) in pixel coordinates, one per part, with
// the given zone. Raises an error for other geometry types or unreadable WKB.
void AppendWkbPolygons(const std::vector<std::uint8_t>& wkb, const PixelTransform& toPixels, std::uint32_t zone,
                       std::vector<ZonePolygon>& polygons);

}  // namespace quaro::host::gdal
