#pragma once

// What the editor's Calibrate... needs from the program around it: the
// grids it may offer and the calibration itself. The desktop gives the
// map's raster layers and its host's calibration; without a calibration
// the command is off.

#include <functional>
#include <string>
#include <vector>

#include "calibration/calibrated_set.h"
#include "host/calibration_request.h"
#include "host/progress.h"

namespace quaro::coefficients::forms {

struct GridChoice {
  std::string name;  // as the map shows it
  std::string path;  // the file the calibration reads
};

using Calibrator = std::function<calibration::CalibratedSet(const host::CalibrationRequest&, const host::Progress&)>;

struct CalibrationAccess {
  // The map's raster layers; none (or no function) without a map: the
  // dialog then picks grid files.
  std::function<std::vector<GridChoice>()> grids;
  Calibrator calibrate;
};

}  // namespace quaro::coefficients::forms
