#pragma once

// The zone raster on disk as a GeoTIFF, for a run that keeps its intermediate data.

#include "host/gdal/raster/zone_raster.h"
#include "host/progress.h"

namespace quaro::host::gdal {

// Writes the zone raster as a tiled UInt32 GeoTIFF (zone values, no data
// where no polygon burned) with an attribute table of Value, Count and the
// key texts. Refuses to replace an existing file; a failed write leaves no
// file behind.
void WriteZoneRaster(ZoneRaster& raster, const Progress& progress);

}  // namespace quaro::host::gdal
