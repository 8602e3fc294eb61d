#pragma once

// The rules a coefficient set keeps on its way into the store, whichever
// way it comes (import, merge, the editor): class values unique within the
// set, since a run stops on a value given twice, and names free of control
// characters, which an XML store can't carry.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "coefficients/islc_def.h"

namespace quaro::coefficients {

// A class value given a second time; positions count from 0 in the order given.
struct RepeatedValue {
  std::int32_t value = 0;
  std::size_t first = 0;
  std::size_t repeat = 0;
};

std::optional<RepeatedValue> FirstRepeatedValue(const std::vector<std::int32_t>& values);
std::optional<RepeatedValue> FirstRepeatedValue(const clsLCClasses& classes);

// The first name of the set holding a control character: 0 for the set's
// own name, else the 1-based position of the class.
std::optional<std::int32_t> FirstNameWithControlCharacter(const clsISLCDef& def);

}  // namespace quaro::coefficients
