#pragma once

// Rasters read through GDAL (GeoTIFF, ERDAS IMAGINE, ESRI GRID, and any
// other format GDAL reads), and the raster-analysis operations on them.

#include <functional>
#include <memory>
#include <string>

#include "host/gdal/raster/zone_layer.h"
#include "host/raster.h"
#include "host/raster_analysis.h"
#include "host/workspace.h"

namespace quaro::host::gdal {

// Opens a raster dataset; raises an error when GDAL can't open it.
RasterPtr OpenGdalRaster(const std::string& path);

// The most threads a caller may ask for: beyond it a request is a mistake.
inline constexpr int kMaxThreads = 1024;

// How the raster operations use the machine. Windows of 0 x 0 cells follow
// the class raster's blocks; tests give tiny windows to cross many edges.
struct RasterAnalysisOptions {
  int threads = 0;  // 0: one per CPU the process may run on; at most kMaxThreads
  int windowRows = 0;
  int windowColumns = 0;
  // Whether two coordinate systems are one, for an impervious grid against
  // the land cover; empty: their WKT texts must be equal.
  std::function<bool(const SpatialReference&, const SpatialReference&)> sameReference{};
};

// The raster extension's operations. Polygon outputs are written as
// shapefiles and opened through the workspace factory given. A thread count
// below 0 or above kMaxThreads raises an error.
std::unique_ptr<IRasterAnalysis> MakeGdalRasterAnalysis(IWorkspaceFactory& workspaces);
// readSlices: how the zone features of a large feature class are read on
// several threads; empty: by one cursor.
std::unique_ptr<IRasterAnalysis> MakeGdalRasterAnalysis(IWorkspaceFactory& workspaces,
                                                        const RasterAnalysisOptions& options,
                                                        SliceReader readSlices = {});

}  // namespace quaro::host::gdal
