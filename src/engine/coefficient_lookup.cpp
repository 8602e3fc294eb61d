/*
 * Turns the run's option, or the digit ending a fragment's key, into a density class and reads
 * that class's coefficient, with kMissingCoefficient as the answer wherever a part is lacking.
 */
#include "engine/coefficient_lookup.h"

#include <optional>

namespace quaro::engine {

namespace {

std::optional<DensityClass> DensityOf(PopDensityOption option, int densityDigit) {
  switch (option) {
    case PopDensityOption::High:
      return DensityClass::High;
    case PopDensityOption::Medium:
      return DensityClass::Medium;
    case PopDensityOption::Low:
      return DensityClass::Low;
    case PopDensityOption::Calculate:
      // The range test comes before the cast, so -1 from a key without a digit, or a digit beyond
      // Low, gives no density.
      if (densityDigit >= static_cast<int>(DensityClass::High) && densityDigit <= static_cast<int>(DensityClass::Low))
        return static_cast<DensityClass>(densityDigit);
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

int DensityDigit(std::string_view unitKey) {
  if (unitKey.empty() || unitKey.back() < '0' || unitKey.back() > '9') return -1;
  return unitKey.back() - '0';
}

double LookupCoefficient(const LandClass* landClass, PopDensityOption option, int densityDigit) {
  const std::optional<DensityClass> density = DensityOf(option, densityDigit);
  if (!landClass || !density) return kMissingCoefficient;
  return landClass->Coefficient(*density).value_or(kMissingCoefficient);
}

}  // namespace quaro::engine
