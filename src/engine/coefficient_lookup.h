#pragma once

// Which impervious coefficient applies to a class in a unit. The column of
// a class's list (1 name, 2 high, 3 medium, 4 low) comes from the
// population-density option, or with option "3" from the density digit
// that ends a fragment's key.

#include <string>

#include "params/read_params.h"

namespace quaro::engine {

// Returned when the class, its column or its number is missing.
inline constexpr double kMissingCoefficient = -9999;

double LookupCoefficient(const ParamDictionary& landClasses, const std::string& popDS, const std::string& classValue,
                         const std::string& unitKey);

}  // namespace quaro::engine
