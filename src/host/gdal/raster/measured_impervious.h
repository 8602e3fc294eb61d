#pragma once

// The impervious area an impervious-surface grid measures per zone: the
// land cover and that grid read as one class raster through the zone
// raster's own tabulation (a second pass, by the first one's cell rule).

#include <string>

#include "host/gdal/raster/calibration_grids.h"
#include "host/gdal/raster/gdal_raster_dataset.h"
#include "host/gdal/raster/zone_raster.h"
#include "host/raster_analysis.h"

namespace quaro::host::gdal {

// Raises an error naming what differs when the grids don't share a
// coordinate system, cell size and lattice or the impervious cells are
// not whole numbers.
void CheckImperviousGrid(const std::string& landCover, const std::string& impervious,
                         const SameReference& sameReference);

// Raises an error naming the first cell and the count when a classified
// cell of a zone holds an impervious value outside 0-100 (and not its no-data).
MeasuredImpervious MeasureImpervious(ZoneRaster& zones, const std::string& zoneField,
                                     const GdalRasterDataset& landCover, const TabulationAsk& ask,
                                     const SameReference& sameReference, const Progress& progress);

}  // namespace quaro::host::gdal
