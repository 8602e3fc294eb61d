#pragma once

// The table a calibration prints before its set is saved, as texts: one
// row per class of the new set with its cells, mean, percentiles and where
// the row came from. The command line and the editor show the same texts.

#include <array>
#include <string>
#include <vector>

#include "calibration/calibrated_set.h"

namespace quaro::coefficients {

inline constexpr std::size_t kCalibrationColumnCount = 7;
using CalibrationTableRow = std::array<std::string, kCalibrationColumnCount>;

// Value, ClassName, Cells, Mean, P25, P75, Taken from.
const CalibrationTableRow& CalibrationTableHeader();

// fromSet: the name of the set given as --from (empty when none). A class
// without measured cells shows "-" for its figures.
std::vector<CalibrationTableRow> CalibrationTable(const calibration::CalibratedSet& set, const std::string& fromSet);

}  // namespace quaro::coefficients
