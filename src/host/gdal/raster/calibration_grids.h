#pragma once

// The land-cover and impervious grids of a calibration, opened through
// GDAL and checked against each other: one coordinate system, one cell
// size, one lattice (origins whole cells apart), whole-number impervious
// cells. Each refusal says what differs.

#include <cstdint>
#include <functional>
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

// Whether two coordinate systems are one (the host's own comparison, as a run makes it).
using SameReference = std::function<bool(const SpatialReference&, const SpatialReference&)>;

CalibrationGrids OpenCalibrationGrids(const std::string& landCover, const std::string& impervious,
                                      const SameReference& sameReference);

}  // namespace quaro::host::gdal
