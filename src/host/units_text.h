#pragma once

// The grid-units word of the analysis ("Meters" or "Feet") that a
// coordinate system's linear unit stands for.

#include <optional>
#include <string>

#include "host/types.h"

namespace quaro::host {

// "Meters" for the metre, "Feet" for the international foot (0.3048 m) and
// the US survey foot (1200/3937 m), each within a relative 1e-6; nothing
// for any other unit, a geographic system or an unknown one.
std::optional<std::string> UnitsTextOf(const SpatialReference& reference);

}  // namespace quaro::host
