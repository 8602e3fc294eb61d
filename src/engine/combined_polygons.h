#pragma once

// Many polygons as one multipolygon, so that one spatial query over the
// output finds every unit meeting any of them (one pass instead of one
// query per polygon).

#include <optional>
#include <vector>

#include "host/geometry.h"

namespace quaro::engine {

// The polygons and multipolygons (well-known binary, 2D) as one
// multipolygon; nullopt when a geometry is of another kind, so the caller
// can fall back to querying one by one. Empty input gives an empty geometry.
std::optional<host::Geometry> CombinePolygons(const std::vector<host::Geometry>& polygons);

}  // namespace quaro::engine
