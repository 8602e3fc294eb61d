#include "host/units_text.h"

#include <cmath>

namespace quaro::host {
namespace {

constexpr double kMetre = 1.0;
constexpr double kInternationalFoot = 0.3048;
constexpr double kUsSurveyFoot = 1200.0 / 3937.0;
// A length written in a .prj may be rounded in its last digits.
constexpr double kTolerance = 1e-6;

bool Near(double metres, double unit) { return std::fabs(metres - unit) <= kTolerance * unit; }

}  // namespace

std::optional<std::string> UnitsTextOf(const SpatialReference& reference) {
  const double metres = reference.linearUnitMetres;
  if (Near(metres, kMetre)) return "Meters";
  if (Near(metres, kInternationalFoot) || Near(metres, kUsSurveyFoot)) return "Feet";
  return std::nullopt;
}

}  // namespace quaro::host
