/*
 * Finds the first breach of each rule and reports where it lies, leaving messages and refusals to
 * the caller. Each search stops at its first hit and gives nullopt when there is none.
 */
#include "coefficients/set_rules.h"

#include <unordered_map>

#include "coefficients/text_encoding.h"

namespace quaro::coefficients {

std::optional<RepeatedValue> FirstRepeatedValue(const std::vector<std::int32_t>& values) {
  std::unordered_map<std::int32_t, std::size_t> seen;
  for (std::size_t i = 0; i < values.size(); ++i) {
    // emplace keeps the earlier index when the value is there already: 4, 7, 4 gives value 4,
    // first 0, repeat 2.
    auto [where, added] = seen.emplace(values[i], i);
    if (!added) return RepeatedValue{values[i], where->second, i};
  }
  return std::nullopt;
}

std::optional<RepeatedValue> FirstRepeatedValue(const clsLCClasses& classes) {
  std::vector<std::int32_t> values;
  for (const clsLCClass& lcClass : classes) values.push_back(lcClass.ID());
  return FirstRepeatedValue(values);
}

std::optional<std::int32_t> FirstNameWithControlCharacter(const clsISLCDef& def) {
  if (HoldsControlCharacter(def.LCType())) return 0;
  std::int32_t position = 0;
  for (const clsLCClass& lcClass : def.LCClasses()) {
    ++position;
    if (HoldsControlCharacter(lcClass.LCName())) return position;
  }
  return std::nullopt;
}

}  // namespace quaro::coefficients
