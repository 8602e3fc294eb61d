// The no-data touch search: which polygons meet a cell without data, window by window on several threads.
//
// A polygon touches when, closed, it meets the closed square of such a
// cell, so a border or a corner shared with it is enough. The class cells
// are read once; a window without no-data cells costs its read only, and a
// window whose polygons all touch already is not read at all.

#pragma once

#include <cstddef>
#include <vector>

#include "tabulation/class_cells.h"
#include "tabulation/parallel_windows.h"
#include "tabulation/window_plan.h"
#include "tabulation/zone_polygons.h"

namespace quaro::tabulation {

// Per zone (here: the feature a polygon belongs to) (0 to zoneCount - 1), whether one of its polygons touches a cell
// that holds noData (NaN: a cell that is not a number).
std::vector<bool> FindZonesTouchingNoData(const ZonePolygons& polygons, std::size_t zoneCount,
                                          const ClassCellsOpener& open, double noData, WindowSize window,
                                          int threads, const ProgressCheck& check);

}  // namespace quaro::tabulation
