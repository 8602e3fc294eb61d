#pragma once

// Whether two spatial references define one coordinate system, by OGR's
// equivalence of the systems rather than by their wording.

#include "host/types.h"

namespace quaro::host::gdal {

// Two unknown references are the same, an unknown and a known one are not.
// Definitions OGR can't read fall back to equal texts or equal names.
bool SameSpatialReference(const SpatialReference& a, const SpatialReference& b);

}  // namespace quaro::host::gdal
