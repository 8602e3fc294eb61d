/*
 * Turns options and unit words into one another's form and keeps the run's classes. LandClasses
 * holds them in a vector for file order, with a map from class value to position for lookup.
 */
#include "params/run_request.h"

#include <limits>

#include "util/error.h"

namespace quaro {

const char* CoefficientWord(PopDensityOption option) {
  switch (option) {
    case PopDensityOption::High:
      return "High";
    case PopDensityOption::Medium:
      return "Medium";
    case PopDensityOption::Low:
      return "Low";
    case PopDensityOption::Calculate:
      break;
  }
  return "Calculate";
}

GridUnit GridUnitOf(const std::string& text) {
  if (text == "Meters") return GridUnit::Meters;
  if (text == "Feet") return GridUnit::Feet;
  return GridUnit::Other;
}

std::optional<double> LandClass::Coefficient(DensityClass density) const {
  switch (density) {
    case DensityClass::High:
      return high;
    case DensityClass::Medium:
      return medium;
    case DensityClass::Low:
      return low;
  }
  // Reached only by a value outside the three density classes.
  return std::nullopt;
}

void LandClasses::Add(LandClass landClass) {
  if (index_.count(landClass.value)) {
    throw Error(errc::kKeyExists, kErrorSource, "This key is already associated with an element of this collection");
  }
  // Taken before the push, the size is the new element's position. A position stays right when the
  // vector grows, but a pointer returned by Find may not survive a later Add.
  index_.emplace(landClass.value, classes_.size());
  try {
    classes_.push_back(std::move(landClass));
  } catch (...) {
    index_.erase(landClass.value);  // keep the two views in step when memory runs out
    throw;
  }
}

const LandClass* LandClasses::Find(std::int64_t value) const {
  // Checked before the cast, which would otherwise wrap 4294967317 to 21 and find the wrong class.
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
    return nullptr;
  auto found = index_.find(static_cast<std::int32_t>(value));
  return found == index_.end() ? nullptr : &classes_[found->second];
}

}  // namespace quaro
