#pragma once

// The three-class legend of a run's output on "pctIS": low (under 10 %),
// medium (10 % to 25 %) and high imperviousness.

#include "host/renderer.h"

namespace quaro::engine {

inline constexpr const char* kPercentField = "pctIS";

host::ClassBreaksRenderer ResultLegend();

}  // namespace quaro::engine
