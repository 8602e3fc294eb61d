// The tabulation pass: cells per zone and class over a whole class raster.
//
// Every window is rasterized (only its own polygons) and its class cells
// read once, and (zone, class) pairs are counted: each zone counts every
// cell whose centre its polygons hold, whatever other zones hold it too
// (CountedSpans). Memory per thread is one window; the shared counts hold
// only the classes each zone meets.

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "tabulation/class_cells.h"
#include "tabulation/grid.h"
#include "tabulation/parallel_windows.h"
#include "tabulation/window_plan.h"
#include "tabulation/zone_class_counts.h"
#include "tabulation/zone_polygons.h"

namespace quaro::tabulation {

// The class raster as the pass needs it: a reader per worker thread, its
// grid (which must be the zones'), its block layout and its no-data value.
struct ClassRasterInfo {
  ClassCellsOpener open;
  Grid grid;
  int blockWidth = 0;
  int blockHeight = 0;
  std::optional<double> noData;
};

struct TabulationOptions {
  int threads = 0;      // 0: one per CPU the process may run on
  WindowSize window{};  // 0 x 0: whole blocks of the class raster
};

// Raises a TabulationError when the grids differ, the class raster holds
// values that are not whole numbers, or more zones meet one cell than a
// window has slots; a reader's own errors pass through as they were.
// touchZones > 0: the same pass also finds which of zones 0 to
// touchZones - 1 touch a no-data cell (as FindZonesTouchingNoData: a
// polygon, closed, meets the closed square of such a cell), from the cells
// it decodes anyway.
ZoneClassCounts CountZoneClasses(const ZonePolygons& zones, std::size_t zoneCount, const ClassRasterInfo& classes,
                                 const TabulationOptions& options, const ProgressCheck& check,
                                 std::size_t touchZones = 0);

// Cells per zone without reading any class raster.
std::vector<std::uint64_t> CountZoneCells(const ZonePolygons& zones, std::size_t zoneCount,
                                          const TabulationOptions& options, const ProgressCheck& check);

}  // namespace quaro::tabulation
