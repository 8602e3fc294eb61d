/*
 * Checks the exact wording of the notice that lists analysis units lying outside the density
 * layer: singular and plural forms, a key containing a comma, and the cut after ten names.
 */
#include <gtest/gtest.h>

#include "engine/cls_population_density.h"

namespace quaro::test {
namespace {

TEST(UnitsOutsideDensityNotice, CountsTheUnitsAndNamesTheFirstTen) {
  EXPECT_EQ(engine::UnitsOutsideDensityNotice({"5"}, "sheds", "dens"),
            "1 unit of the Analysis Layer (sheds) lies outside every polygon of the Population Density Layer (dens) "
            "and is left out of the output:\r  5");
  EXPECT_EQ(engine::UnitsOutsideDensityNotice({"Mill Creek", "a,b"}, "sheds", "dens"),
            "2 units of the Analysis Layer (sheds) lie outside every polygon of the Population Density Layer (dens) "
            "and are left out of the output:\r  Mill Creek\r  a,b");
  // Thirteen keys, 100 to 1300: the first ten are listed one per line, and the remaining 13 - 10 =
  // 3 are only counted.
  std::vector<std::string> keys;
  for (int i = 1; i <= 13; ++i) keys.push_back(std::to_string(i * 100));
  EXPECT_EQ(engine::UnitsOutsideDensityNotice(keys, "sheds", "dens"),
            "13 units of the Analysis Layer (sheds) lie outside every polygon of the Population Density Layer (dens) "
            "and are left out of the output:\r  100\r  200\r  300\r  400\r  500\r  600\r  700\r  800\r  900\r  1000\r"
            "  and 3 more");
}

}  // namespace
}  // namespace quaro::test
