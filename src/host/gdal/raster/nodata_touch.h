#pragma once

// Which features meet a cell without data of a class raster: a feature
// touches when its polygon, closed, meets the closed square of such a
// cell, so a border or a corner shared with it is enough. The raster is
// read once, window by window on several threads; a window without
// no-data cells costs its read only.

#include <cstdint>
#include <vector>

#include "host/gdal/raster/gdal_raster_dataset.h"
#include "host/layer.h"
#include "host/progress.h"
#include "tabulation/zone_tabulator.h"

namespace quaro::host::gdal {

// Object ids of the touching features, ascending. Features off the grid,
// and every feature of a raster without a no-data value, touch nothing.
std::vector<std::int64_t> FindFeaturesTouchingNoData(IFeatureClass& features, const GdalRasterDataset& classes,
                                                     const tabulation::TabulationOptions& options,
                                                     const Progress& progress);

}  // namespace quaro::host::gdal
