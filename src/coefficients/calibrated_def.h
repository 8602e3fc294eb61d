#pragma once

// A calibrated set's rows as a coefficient set of the store, for every host
// that calibrates (the command line, a dialog).

#include <optional>
#include <string>

#include "calibration/calibrated_set.h"
#include "coefficients/islc_def.h"

namespace quaro::coefficients {

// Empty, with the reason in `problem`, when a class value lies outside what
// a set keeps (0 to 2147483647).
std::optional<clsISLCDef> CalibratedDef(const calibration::CalibratedSet& set, const std::string& name,
                                        std::string& problem);

}  // namespace quaro::coefficients
