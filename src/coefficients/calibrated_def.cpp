/*
 * Turns the rows of a calibration into a named coefficient set, giving each class its value, name
 * and three coefficients in the order of the rows. One unsuitable class value rejects the whole
 * set, so the caller gets either every row or a reason.
 */
#include "coefficients/calibrated_def.h"

#include <cstdint>
#include <limits>

namespace quaro::coefficients {

std::optional<clsISLCDef> CalibratedDef(const calibration::CalibratedSet& set, const std::string& name,
                                        std::string& problem) {
  clsISLCDef def;
  def.SetLCType(name);
  for (const calibration::CalibratedRow& row : set.rows) {
    // Checked before the cast to 32 bits below, which would otherwise turn 2147483648 into a
    // different class value.
    if (row.row.value < 0 || row.row.value > std::numeric_limits<std::int32_t>::max()) {
      problem = "the land-cover class " + std::to_string(row.row.value) +
                " can't be kept in a coefficient set (0 to 2147483647 only)";
      return std::nullopt;
    }
    clsLCClass c;
    c.SetID(static_cast<std::int32_t>(row.row.value));
    c.SetLCName(row.row.name);
    c.SetLCHigh(static_cast<float>(row.row.high));
    c.SetLCMed(static_cast<float>(row.row.medium));
    c.SetLCLow(static_cast<float>(row.row.low));
    def.LCClasses().Add(std::move(c));
  }
  return def;
}

}  // namespace quaro::coefficients
