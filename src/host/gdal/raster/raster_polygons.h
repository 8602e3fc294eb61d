#pragma once

// Cells into polygons through GDAL: the no-data search of a host that can't search features itself.

#include <string>

#include "host/progress.h"
#include "host/raster.h"
#include "host/table.h"
#include "host/workspace.h"

namespace quaro::host::gdal {

// Polygons of 4-connected cells of equal value as the shapefile name.shp in
// folder, the value in "GRIDCODE"; cells without data make no polygon.
// Opens the result through the workspace factory. Refuses to replace an
// existing shapefile.
FeatureClassPtr PolygonizeRaster(IRaster& input, const std::string& folder, const std::string& name,
                                 IWorkspaceFactory& workspaces, int threads, const Progress& progress);

}  // namespace quaro::host::gdal
