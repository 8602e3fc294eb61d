#pragma once

#include <string>

#include "host/types.h"

namespace quaro::host::gdal {

// The contract's spatial reference for a WKT definition: the CRS's own name,
// the WKT, and the linear units. Empty WKT gives the unknown reference.
SpatialReference SpatialReferenceFromWkt(const std::string& wkt);

}  // namespace quaro::host::gdal
