#pragma once

// The three-class legend of a run's output on "pctIS": low (under 10 %),
// medium (10 % to 25 %) and high imperviousness.

#include "host/renderer.h"

namespace quaro::engine {

inline constexpr const char* kPercentField = "pctIS";
// The decimals of "pctIS" and of every other share in percent the output holds.
inline constexpr int kPercentDecimals = 2;

host::ClassBreaksRenderer ResultLegend();

}  // namespace quaro::engine
