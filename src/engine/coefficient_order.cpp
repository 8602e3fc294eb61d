/*
 * Finds the land classes whose coefficients fall as density rises and words one notice that lists
 * them all with their three values.
 */
#include "engine/coefficient_order.h"

#include <optional>
#include <vector>

#include "util/number_text.h"

namespace quaro::engine {

namespace {

// Out of order: two coefficients the class has, the lower one above the higher.
bool OutOfOrder(const LandClass& landClass) {
  const std::optional<double> ordered[] = {landClass.low, landClass.medium, landClass.high};
  // The last coefficient present, not simply the neighbour: a missing one is passed over. Low 30,
  // no medium and high 20 compares 30 with 20 and is out of order; equal values are in order, and
  // a class with fewer than two coefficients always is.
  std::optional<double> below;
  for (const std::optional<double>& coefficient : ordered) {
    if (!coefficient) continue;
    if (below && *below > *coefficient) return true;
    below = coefficient;
  }
  return false;
}

std::string Coefficient(const std::optional<double>& value) { return value ? FormatDouble(*value) : "none"; }

}  // namespace

std::string CoefficientOrderNotice(const LandClasses& classes, GridUnit units) {
  // Points into classes, which outlives this list, so no class is copied.
  std::vector<const LandClass*> named;
  for (const LandClass& landClass : classes)
    if (OutOfOrder(landClass)) named.push_back(&landClass);
  if (named.empty()) return {};
  std::string list;
  for (const LandClass* landClass : named) {
    list += (list.empty() ? "" : ", ") + FormatInteger(landClass->value) + " (" + landClass->name + ": High " +
            Coefficient(landClass->high) + ", Medium " + Coefficient(landClass->medium) + ", Low " +
            Coefficient(landClass->low) + ")";
  }
  const bool one = named.size() == 1;
  const bool feet = units == GridUnit::Feet;
  return std::string("The coefficients of ") + (one ? "class " : "classes ") + list +
         " are not in the order Low <= Medium <= High: for a unit with land of " + (one ? "this class" : "these classes") +
         ", " + (feet ? "ISLoAcr and ISHiAcr" : "ISLoHec and ISHiHec") + " may not hold " +
         (feet ? "TotISAcr" : "TotISHec") + " between them.";
}

}  // namespace quaro::engine
