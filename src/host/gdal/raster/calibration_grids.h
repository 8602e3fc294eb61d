#pragma once

// The land-cover and impervious grids of a calibration, opened through
// GDAL and checked against each other: one coordinate system, one cell
// size, one lattice (origins whole cells apart), whole-number impervious
// cells. Each refusal says what differs.

#include <cstdint>
#include <map>
#include <string>

#include "calibration/calibration_pass.h"
#include "host/types.h"

namespace quaro::host::gdal {

struct CalibrationGrids {
  calibration::LandCoverSource landCover;
  calibration::ImperviousSource impervious;
  SpatialReference spatialReference;               // the land cover's
  std::map<std::int64_t, std::string> classNames;  // from the land cover's attribute table or categories
};

CalibrationGrids OpenCalibrationGrids(const std::string& landCover, const std::string& impervious);

}  // namespace quaro::host::gdal
