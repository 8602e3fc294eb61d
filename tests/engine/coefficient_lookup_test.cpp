/*
 * Pins down how a density choice and a land class become a coefficient, how density digits are
 * read from keys and assigned from densities, and which factor turns square map units into
 * reported areas. The tests share no state and need no host. Digits mean the same throughout: 1 is
 * high, 2 medium and 3 low, while -1 says that a key holds none.
 */
#include <gtest/gtest.h>

#include <optional>

#include "engine/cls_is_ds_adjustment.h"
#include "engine/cls_is_get_lc_area.h"
#include "engine/cls_population_density.h"
#include "engine/coefficient_lookup.h"

namespace quaro::test {
namespace {

using engine::kMissingCoefficient;

LandClass Class(std::int32_t value, std::optional<double> high, std::optional<double> medium,
                std::optional<double> low) {
  LandClass landClass;
  landClass.value = value;
  landClass.high = high;
  landClass.medium = medium;
  landClass.low = low;
  return landClass;
}

TEST(CoefficientLookup, ColumnFromTheOptionOrFromTheDensityDigit) {
  const LandClass developed = Class(21, 40, 25.5, 10);
  // The gap must cost only the column it sits in: Medium is missing for this class, yet Low still
  // gives 10.
  const LandClass broken = Class(22, 40, std::nullopt, 10);  // its medium isn't a number
  const LandClass shortLine = Class(23, 40, std::nullopt, std::nullopt);
  using Option = PopDensityOption;
  struct Case {
    const LandClass* landClass;
    Option option;
    int digit;
    double expected;
  };
  for (const Case& c : {Case{&developed, Option::High, -1, 40}, Case{&developed, Option::Medium, -1, 25.5},
                        Case{&developed, Option::Low, -1, 10},
                        Case{&developed, Option::Medium, 3, 25.5},  // a fixed option ignores the digit
                        Case{&developed, Option::Calculate, 1, 40}, Case{&developed, Option::Calculate, 2, 25.5},
                        Case{&developed, Option::Calculate, 3, 10},
                        Case{&developed, Option::Calculate, 0, kMissingCoefficient},
                        Case{&developed, Option::Calculate, 9, kMissingCoefficient},
                        Case{&developed, Option::Calculate, -1, kMissingCoefficient},
                        Case{nullptr, Option::Medium, -1, kMissingCoefficient},
                        Case{&broken, Option::Medium, -1, kMissingCoefficient}, Case{&broken, Option::Low, -1, 10},
                        Case{&shortLine, Option::Calculate, 2, kMissingCoefficient},
                        Case{&shortLine, Option::Calculate, 1, 40}}) {
    // A null class is printed as 0, so that a failing case can be described without following the
    // pointer.
    EXPECT_EQ(engine::LookupCoefficient(c.landClass, c.option, c.digit), c.expected)
        << (c.landClass ? c.landClass->value : 0) << " " << static_cast<int>(c.option) << " " << c.digit;
  }
}

TEST(CoefficientLookup, DensityDigitIsTheKeysLastCharacter) {
  EXPECT_EQ(engine::DensityDigit("7#1"), 1);
  EXPECT_EQ(engine::DensityDigit("Mill Creek#3"), 3);
  // No '#' is needed: "12" gives 2 because the character before the last plays no part.
  EXPECT_EQ(engine::DensityDigit("12"), 2);
  EXPECT_EQ(engine::DensityDigit("7#x"), -1);
  EXPECT_EQ(engine::DensityDigit(""), -1);
}

TEST(AreaFactor, AcresFromTheStoredDecimalHectaresExactly) {
  EXPECT_EQ(engine::AreaFactor(GridUnit::Feet), 0.000022956);
  // The factor is held to its rounded decimal: 43560 square feet, one acre, come to 0.99996336 and
  // not to 1.
  EXPECT_NEAR(43560 * engine::AreaFactor(GridUnit::Feet), 0.999963, 1e-6);
  EXPECT_EQ(10000 * engine::AreaFactor(GridUnit::Meters), 1);
  EXPECT_EQ(engine::AreaFactor(GridUnit::Other), 0);
}

TEST(DensityClassDigit, ThresholdsBelongToHighAndLow) {
  struct Case {
    double density, high, low;
    char digit;
  };
  // A density equal to either threshold belongs to the outer class. With the thresholds crossed
  // (high 100, low 200), 150 meets both conditions and gets '1', so the high test has to come
  // first.
  for (const Case& c : {Case{1000, 1000, 200, '1'}, Case{999.9, 1000, 200, '2'}, Case{200, 1000, 200, '3'},
                        Case{200.1, 1000, 200, '2'}, Case{150, 100, 200, '1'}, Case{99, 100, 200, '3'}}) {
    EXPECT_EQ(engine::DensityClassDigit(c.density, c.high, c.low), c.digit) << c.density;
  }
}

}  // namespace
}  // namespace quaro::test
