#pragma once

// Calibration of a coefficient set from a land-cover grid and an
// impervious-surface grid of the same lattice: the library call that the
// command line (and any other host) makes. A request in, the set's rows
// and notices out; progress and cancellation through the usual callback.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "calibration/calibrated_set.h"
#include "host/progress.h"

namespace quaro::host::gdal {

struct CalibrationRequest {
  std::string landCover;
  std::string impervious;
  std::string withinUnits;  // empty: every cell
  std::string withinField;  // a field of the units, needed to read them
  std::uint64_t minCells = 100;
  std::optional<std::vector<calibration::CoefficientRow>> from;  // the earlier set's rows
  int threads = 0;
};

// Raises quaro::Error with a message naming what is wrong (grids that
// differ, a floating-point or out-of-range impervious grid, units in
// another coordinate system), errc::kCancelled when progress says stop.
calibration::CalibratedSet CalibrateCoefficients(const CalibrationRequest& request, const Progress& progress);

}  // namespace quaro::host::gdal
