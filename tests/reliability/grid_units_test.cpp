// `quaro run` computes its areas in the unit of the land-cover grid's
// coordinate system: --units may be left out, and a choice that
// contradicts the grid is refused before anything is written.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "result_table.h"
#include "run_fixture.h"

namespace quaro::test {
namespace {

namespace fs = std::filesystem;

// A 240 m (or 240 ft) square over the 30-unit cells: 64 cells, of 0.09 ha
// each, or of 900 square feet at the product's 0.000022956 acres each.
constexpr double kSquareHectares = 64 * 0.09;
constexpr double kSquareAcres = 64 * 900 * 0.000022956;

class GridUnitsRun : public RunFixture {
 protected:
  // The common run, with --units as given (none when empty) and the notices shown.
  QuaroResult RunWithUnits(const std::string& analysis, const std::string& landcover, const std::string& units) {
    std::vector<std::string> args = RunArgs(Geo(analysis), Geo(landcover));
    const auto option = std::find(args.begin(), args.end(), "--units");
    args.erase(option, option + 2);
    std::erase(args, std::string("--quiet"));
    if (!units.empty()) args.insert(args.end(), {"--units", units});
    return RunQuaro(args);
  }
};

TEST_F(GridUnitsRun, WithoutUnitsTheGridsOwnUnitIsTaken) {
  QuaroResult metres = RunWithUnits("units.shp", "lc.tif", "");
  ASSERT_EQ(metres.exitCode, 0) << metres.err;
  auto units = ReadResults(Out().string());
  ASSERT_TRUE(units["1"].totHects) << "no TotHects field";
  EXPECT_NEAR(*units["1"].totHects, kSquareHectares, 1e-6);

  fs::remove_all(OutFolder());
  fs::create_directories(OutFolder());
  QuaroResult feet = RunWithUnits("units_feet.shp", "lc_feet.tif", "");
  ASSERT_EQ(feet.exitCode, 0) << feet.err;
  units = ReadResults(Out().string());
  ASSERT_TRUE(units["1"].totAcres) << "no TotAcres field";
  EXPECT_NEAR(*units["1"].totAcres, kSquareAcres, 1e-6);
}

TEST_F(GridUnitsRun, AChoiceTheGridContradictsOrAUnitThatIsNeitherIsRefused) {
  struct Case {
    std::string analysis, landcover, units, message;
  } cases[] = {
      {"units.shp", "lc.tif", "Feet",
       "The Land Cover Grid Units are Feet, but the Land Cover Layer (lc) is measured in metre (its coordinate "
       "system NAD83 / UTM zone 18N): every area would be wrong."},
      {"units_feet.shp", "lc_feet.tif", "Meters",
       "The Land Cover Grid Units are Meters, but the Land Cover Layer (lc_feet) is measured in US survey foot"},
      {"units_km.shp", "lc_km.tif", "", "The Land Cover Layer (lc_km) is measured in kilometre"},
      {"units.shp", "lc_no_crs.tif", "", "The Land Cover Layer (lc_no_crs) has no coordinate system to read its unit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.landcover + " " + c.units);
    const QuaroResult result = RunWithUnits(c.analysis, c.landcover, c.units);
    EXPECT_EQ(result.exitCode, 2) << result.err;
    EXPECT_TRUE(Contains(result.err, c.message)) << result.err;
    EXPECT_EQ(OutputFiles(), std::vector<std::string>{});
    EXPECT_EQ(TempLeftovers(), std::vector<std::string>{});
  }
}

TEST_F(GridUnitsRun, AGridWithoutASystemKeepsTheUsersChoiceAndSaysSo) {
  const QuaroResult result = RunWithUnits("units.shp", "lc_no_crs.tif", "Meters");
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_TRUE(Contains(result.err,
                       "The Land Cover Layer (lc_no_crs) has no coordinate system; its cells are taken to be in Meters."))
      << result.err;
  auto units = ReadResults(Out().string());
  ASSERT_TRUE(units["1"].totHects);
  EXPECT_NEAR(*units["1"].totHects, kSquareHectares, 1e-6);
}

}  // namespace
}  // namespace quaro::test
