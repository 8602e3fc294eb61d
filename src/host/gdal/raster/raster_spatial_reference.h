#pragma once

// A coordinate system from WKT or OGR in the contract's terms, for rasters and feature classes alike.

#include <string>

#include <ogr_srs_api.h>

#include "host/types.h"

namespace quaro::host::gdal {

// The contract's spatial reference for a WKT definition: the CRS's own name,
// the WKT, and the linear units. Empty WKT gives the unknown reference.
SpatialReference SpatialReferenceFromWkt(const std::string& wkt);

// What rasters and feature classes both report of a parsed CRS: its name,
// its map units and the length and name of its linear unit. The WKT is the
// caller's to set.
void DescribeSpatialReference(OGRSpatialReferenceH srs, SpatialReference& reference);

}  // namespace quaro::host::gdal
