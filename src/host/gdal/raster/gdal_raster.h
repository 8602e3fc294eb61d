#pragma once

// Rasters read through GDAL (GeoTIFF, ERDAS IMAGINE, ESRI GRID, and any
// other format GDAL reads), and the raster-analysis operations on them.

#include <memory>
#include <string>

#include "host/raster.h"
#include "host/raster_analysis.h"
#include "host/workspace.h"

namespace quaro::host::gdal {

// Opens a raster dataset; raises an error when GDAL can't open it.
RasterPtr OpenGdalRaster(const std::string& path);

// The raster extension's operations. Polygon outputs are written as
// shapefiles and opened through the workspace factory given.
std::unique_ptr<IRasterAnalysis> MakeGdalRasterAnalysis(IWorkspaceFactory& workspaces);

}  // namespace quaro::host::gdal
