#pragma once

// What a calibration of a coefficient set is asked: the two grids, where
// to count, and the rules of the set. Every host that calibrates takes it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "calibration/calibrated_set.h"

namespace quaro::host {

struct CalibrationRequest {
  std::string landCover;
  std::string impervious;
  std::string withinUnits;  // empty: every cell
  std::string withinField;  // a field of the units, needed to read them
  std::uint64_t minCells = 100;
  std::optional<std::vector<calibration::CoefficientRow>> from;  // the earlier set's rows
  int threads = 0;
};

}  // namespace quaro::host
