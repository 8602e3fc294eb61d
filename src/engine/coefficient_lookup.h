#pragma once

// Which impervious coefficient applies to a class in a unit: the one of
// the run's option, or in a density run the one of the density class whose
// digit ends the fragment's key.

#include <string_view>

#include "params/run_request.h"

namespace quaro::engine {

// Returned when the class, or its coefficient for that density, is missing.
inline constexpr double kMissingCoefficient = -9999;

// The digit that ends a fragment's key (1 high, 2 medium, 3 low), or -1
// when the key ends in no digit.
int DensityDigit(std::string_view unitKey);

// landClass: nullptr for a class the set lacks. densityDigit counts only
// for PopDensityOption::Calculate.
double LookupCoefficient(const LandClass* landClass, PopDensityOption option, int densityDigit);

// The impervious part of a land area at a coefficient (percent), worked
// out the one way every step does: for the same land, a lower coefficient
// then never gives a larger area, so that a unit's range holds its estimate.
inline double ImperviousArea(double land, double coefficient) { return land * coefficient / 100; }

}  // namespace quaro::engine
