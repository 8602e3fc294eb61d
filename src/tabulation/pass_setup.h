// What the raster passes share before they count: the grids' agreement, the class raster's no-data value and the windows' size.

#pragma once

#include <cmath>
#include <optional>

#include "tabulation/grid.h"
#include "tabulation/window_plan.h"
#include "tabulation/zone_tabulator.h"

namespace quaro::tabulation {

bool SameGrid(const Grid& a, const Grid& b);

// The no-data value as a byte, when a byte can hold it.
std::optional<int> NoDataByte(const std::optional<double>& noData);

inline bool IsNoData(double value, const std::optional<double>& noData) {
  return noData && (value == *noData || (std::isnan(value) && std::isnan(*noData)));
}

// Windows of whole blocks, narrowed (still whole blocks) on small grids so
// that each thread gets several windows and none is left waiting at the end.
WindowSize ChooseWindow(const TabulationOptions& options, int blockWidth, int blockHeight, const Grid& grid,
                        bool bytes);

}  // namespace quaro::tabulation
