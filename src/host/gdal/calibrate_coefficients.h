#pragma once

// Calibration of a coefficient set from a land-cover grid and an
// impervious-surface grid of the same lattice: the library call that the
// command line (and any other host) makes. A request in, the set's rows
// and notices out; progress and cancellation through the usual callback.

#include "calibration/calibrated_set.h"
#include "host/calibration_request.h"
#include "host/progress.h"

namespace quaro::host::gdal {

using host::CalibrationRequest;

// Raises quaro::Error with a message naming what is wrong (grids that
// differ, a floating-point or out-of-range impervious grid, units in
// another coordinate system), errc::kCancelled when progress says stop.
calibration::CalibratedSet CalibrateCoefficients(const CalibrationRequest& request, const Progress& progress);

}  // namespace quaro::host::gdal
