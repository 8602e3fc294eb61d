#pragma once

#include <vector>

#include "host/gdal/raster/zone_polygons.h"

namespace quaro::host::gdal {

// Appends the rings of a polygon, multipolygon or collection of them (WKB,
// any byte order, Z and M ignored) to the polygon, in pixel coordinates.
// Raises an error for other geometry types or unreadable WKB.
void AppendWkbRings(const std::vector<std::uint8_t>& wkb, const PixelTransform& toPixels, ZonePolygon& polygon);

}  // namespace quaro::host::gdal
