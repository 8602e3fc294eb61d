// The calibration pass: both grids read once, window by window on every
// thread, into per-class histograms of impervious percentages.
//
// The impervious grid shares the land cover's lattice but may be offset by
// whole cells and cover another extent; a land-cover cell it doesn't cover
// counts as its no-data. Cells whose land cover or impervious value is
// no-data are skipped, and so are cells outside the `within` polygons when
// those are given (cell-centre rule).

#pragma once

#include <cstdint>
#include <optional>

#include "calibration/impervious_histograms.h"
#include "tabulation/class_cells.h"
#include "tabulation/grid.h"
#include "tabulation/parallel_windows.h"
#include "tabulation/window_plan.h"
#include "tabulation/zone_polygons.h"

namespace quaro::calibration {

struct LandCoverSource {
  tabulation::ClassCellsOpener open;
  tabulation::Grid grid;
  int blockWidth = 0;
  int blockHeight = 0;
  std::optional<double> noData;
};

struct ImperviousSource {
  tabulation::ClassCellsOpener open;  // whole numbers only: the host refuses other cell types
  int columns = 0;
  int rows = 0;
  // The impervious cell (column, row) of land-cover cell (c, r) is
  // (c + columnOffset, r + rowOffset).
  int columnOffset = 0;
  int rowOffset = 0;
  std::optional<double> noData;
  // How its file numbers the cells that `open` hands over north-up, for
  // naming a cell as the file does.
  bool rowsFromSouth = false;
  bool columnsFromEast = false;
};

struct PassOptions {
  int threads = 0;                  // 0: one per CPU the process may run on
  tabulation::WindowSize window{};  // 0 x 0: whole blocks of the land cover
};

// Raises a CalibrationError when a counted cell's impervious value lies
// outside 0-100 (naming the first such cell in the impervious grid's
// columns and rows, and how many there are) or a land-cover value is not a
// whole number. within: polygons on the land cover's grid, or nullptr for
// every cell.
ClassHistograms CountImperviousByClass(const LandCoverSource& landCover, const ImperviousSource& impervious,
                                       const tabulation::ZonePolygons* within, const PassOptions& options,
                                       const tabulation::ProgressCheck& check);

}  // namespace quaro::calibration
