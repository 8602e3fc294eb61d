#pragma once

// The range fields hold a unit's estimate between them only for classes
// whose coefficients keep Low <= Medium <= High; a set that breaks this
// order is named in a notice before the run measures anything.

#include <string>

#include "params/run_request.h"

namespace quaro::engine {

inline constexpr const char* kCoefficientOrderTitle = "Coefficient Order";

// The notice naming every class of the set whose coefficients are out of
// that order, with the range fields of these units; empty when none is.
std::string CoefficientOrderNotice(const LandClasses& classes, GridUnit units);

}  // namespace quaro::engine
