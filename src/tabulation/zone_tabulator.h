#pragma once

// The tabulation pass: every window is rasterized (only its own polygons)
// and its class cells read once, and (zone, class) pairs are counted.
// Memory per thread is one window; the shared counts are zones x classes.

#include <cstddef>
#include <optional>
#include <string>

#include "host/gdal/raster/grid.h"
#include "host/gdal/raster/window_plan.h"
#include "host/gdal/raster/zone_class_counts.h"
#include "host/gdal/raster/zone_polygons.h"
#include "host/progress.h"

namespace quaro::host::gdal {

struct ClassRasterInfo {
  std::string path;
  Grid grid;
  int blockWidth = 0;
  int blockHeight = 0;
  std::optional<double> noData;
};

struct TabulationOptions {
  int threads = 0;      // 0: one per CPU the process may run on
  WindowSize window{};  // 0 x 0: whole blocks of the class raster
};

// Raises an error when the grids differ or the class raster holds values
// that are not whole numbers.
ZoneClassCounts CountZoneClasses(const ZonePolygons& zones, std::size_t zoneCount, const ClassRasterInfo& classes,
                                 const TabulationOptions& options, const Progress& progress);

// Cells per zone without reading any class raster.
std::vector<std::uint64_t> CountZoneCells(const ZonePolygons& zones, std::size_t zoneCount,
                                          const TabulationOptions& options, const Progress& progress);

}  // namespace quaro::host::gdal
