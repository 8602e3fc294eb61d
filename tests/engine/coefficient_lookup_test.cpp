#include <gtest/gtest.h>

#include "engine/cls_is_ds_adjustment.h"
#include "engine/cls_is_get_lc_area.h"
#include "engine/cls_population_density.h"
#include "engine/coefficient_lookup.h"

namespace quaro::test {
namespace {

using engine::kMissingCoefficient;

ParamDictionary Classes() {
  ParamDictionary classes;
  classes.Add("21", {"Developed", "40", "25.5", "10"});
  classes.Add("22", {"Broken", "40", "lots", "10"});
  classes.Add("23", {"Short", "40"});
  return classes;
}

TEST(CoefficientLookup, ColumnFromTheOptionOrFromTheDensityDigit) {
  const ParamDictionary classes = Classes();
  struct Case {
    std::string option, classValue, key;
    double expected;
  };
  for (const Case& c : {Case{"0", "21", "7", 40}, Case{"1", "21", "7", 25.5}, Case{"2", "21", "7", 10},
                        Case{"3", "21", "7#1", 40}, Case{"3", "21", "7#2", 25.5}, Case{"3", "21", "7#3", 10},
                        Case{"4", "21", "7#2", 25.5},  // any option sorting after "3" reads the digit
                        Case{"3", "21", "7#9", kMissingCoefficient}, Case{"3", "21", "7#x", kMissingCoefficient},
                        Case{"1", "99", "7", kMissingCoefficient}, Case{"1", "22", "7", kMissingCoefficient},
                        Case{"1", "23", "7", kMissingCoefficient}, Case{"x", "21", "7", kMissingCoefficient}}) {
    EXPECT_EQ(engine::LookupCoefficient(classes, c.option, c.classValue, c.key), c.expected)
        << c.option << " " << c.classValue << " " << c.key;
  }
}

TEST(AreaFactor, AcresFromTheStoredDecimalHectaresExactly) {
  EXPECT_EQ(engine::AreaFactor("Feet"), 0.000022956);
  EXPECT_NEAR(43560 * engine::AreaFactor("Feet"), 0.999963, 1e-6);
  EXPECT_EQ(10000 * engine::AreaFactor("Meters"), 1);
  EXPECT_EQ(engine::AreaFactor("Miles"), 0);
}

TEST(DensityClassDigit, ThresholdsBelongToHighAndLow) {
  struct Case {
    double density, high, low;
    char digit;
  };
  for (const Case& c : {Case{1000, 1000, 200, '1'}, Case{999.9, 1000, 200, '2'}, Case{200, 1000, 200, '3'},
                        Case{200.1, 1000, 200, '2'}, Case{150, 100, 200, '1'}, Case{99, 100, 200, '3'}}) {
    EXPECT_EQ(engine::DensityClassDigit(c.density, c.high, c.low), c.digit) << c.density;
  }
}

TEST(RoundedDifference, BothSidesRoundToThreeDecimalsHalfToEven) {
  EXPECT_DOUBLE_EQ(engine::RoundedDifference(0.0125, 0.0135), 0.012 - 0.014);
  EXPECT_DOUBLE_EQ(engine::RoundedDifference(2.0005, 2.0005), 0);
  EXPECT_DOUBLE_EQ(engine::RoundedDifference(1.2344, 0.0015), 1.234 - 0.002);
}

}  // namespace
}  // namespace quaro::test
