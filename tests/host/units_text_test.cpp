/*
 * Checks that a system's linear unit is turned into the text "Meters" or "Feet" by its length in
 * metres alone. Each case builds a reference that differs from the others only in its unit and
 * compares the optional text that comes back, where no text means a unit of any other length.
 */
#include "host/units_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace quaro::host {
namespace {

// The name and the WKT are fixed fillers, so a difference between two results can come only from
// the unit's length or name.
SpatialReference WithUnit(double metres, std::string name = {}) {
  SpatialReference reference;
  reference.name = "some system";
  reference.wkt = "PROJCS[...]";
  reference.linearUnitMetres = metres;
  reference.linearUnitName = std::move(name);
  return reference;
}

TEST(UnitsTextOfTest, MetreAndBothFeetWithinAMillionthAndNothingElse) {
  struct Case {
    const char* what;
    double metres;
    std::optional<std::string> expected;
  };
  // The tolerance is relative to the unit. 0.3047994 is only 0.0000006 below 0.3048, but that is
  // about two millionths of a foot, so it is refused.
  const Case cases[] = {
      {"metre", 1.0, "Meters"},
      {"metre rounded in a .prj", 1.0000009, "Meters"},
      {"metre just below the tolerance", 0.9999991, "Meters"},
      {"a little too long for a metre", 1.000002, std::nullopt},
      {"international foot", 0.3048, "Feet"},
      {"US survey foot, 1200/3937", 0.30480060960121924, "Feet"},
      {"US survey foot cut to 10 digits", 0.3048006096, "Feet"},
      {"a little too short for either foot", 0.3047994, std::nullopt},
      {"a little too long for either foot", 0.3048013, std::nullopt},
      {"Clarke's foot", 0.3047972654, std::nullopt},
      {"kilometre", 1000.0, std::nullopt},
      {"yard", 0.9144, std::nullopt},
      {"US survey mile", 1609.347218694, std::nullopt},
      {"none: geographic or no system", 0.0, std::nullopt},
      {"negative", -1.0, std::nullopt},
      {"not a number", std::numeric_limits<double>::quiet_NaN(), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(UnitsTextOf(WithUnit(c.metres)), c.expected);
  }
}

TEST(UnitsTextOfTest, TheLengthDecidesNotTheUnitsName) {
  EXPECT_EQ(UnitsTextOf(WithUnit(0.3048, "metre")), "Feet");
  EXPECT_EQ(UnitsTextOf(WithUnit(1.0, "US survey foot")), "Meters");
  EXPECT_EQ(UnitsTextOf(SpatialReference{}), std::nullopt);
}

}  // namespace
}  // namespace quaro::host
