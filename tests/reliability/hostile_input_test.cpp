// `quaro run` on broken and unusual geodata: each input either gives a
// sound result or stops with a message that says why, leaving temp empty,
// the coefficient store as it was and no output behind.

#include <gtest/gtest.h>

#include <filesystem>

#include "result_table.h"
#include "run_fixture.h"

namespace quaro::test {
namespace {

namespace fs = std::filesystem;

// A 240 m square over the 30 m cells: 64 cells, 5.76 ha.
constexpr double kSquareHectares = 5.76;

class HostileInput : public RunFixture {};

TEST_F(HostileInput, RefusedInputsStopWithTheirMessageAndWriteNothing) {
  struct Case {
    std::string what, analysis, landcover;
    std::vector<std::string> extra;
    std::string message;
  } cases[] = {
      {"empty geometries", "empty_geometries.shp", "lc.tif", {},
       "None of the selected features within empty_geometries"},
      {"zero features", "zero_features.shp", "lc.tif", {}, "None of the selected features within zero_features"},
      {"float grid", "units.shp", "lc_float.tif", {}, "\"lc_float\" is not an integer raster"},
      {"geographic grid", "units.shp", "lc_geographic.tif", {},
       "The Land Cover Layer (lc_geographic) is in geographic coordinates"},
      {"other projection", "units_mercator.shp", "lc.tif", {},
       "The Analysis Layer (units_mercator) and the Land Cover Layer (lc) are not in the same projection."},
      {"scenario class value missing from the set", "units.shp", "lc.tif", {"--scenario", Geo("scenario.shp") + "=99"},
       "No coefficients defined in the selected Coefficient Set for the land cover class 99!"},
      {"scenario class name missing from the set", "units.shp", "lc.tif",
       {"--scenario", Geo("scenario.shp") + "=Moon Rock"}, "'Moon Rock' is neither a class name of the set"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QuaroResult result = Run(Geo(c.analysis), Geo(c.landcover), c.extra);
    EXPECT_TRUE(Contains(result.err, c.message)) << result.err;
    ExpectStoppedCleanly(result);
    EXPECT_FALSE(fs::exists(Out())) << result.err;
  }
  ExpectNextRunWorks();
}

TEST_F(HostileInput, BrokenRingsAreRepairedOrClosedAndMeasured) {
  // The bow tie's two triangles cover half of its 270 m square (about 40
  // of the square's 81 cells, give or take the cells its edges cut).
  QuaroResult result = Run(Geo("self_intersecting.geojson"), Geo("lc.tif"), {}, "bowtie.shp");
  ASSERT_EQ(result.exitCode, 0) << result.err;
  auto units = ReadResults(Out("bowtie.shp").string());
  ASSERT_EQ(units.size(), 1u);
  ASSERT_TRUE(units["1"].totHects);
  EXPECT_NEAR(*units["1"].totHects, 7.29 / 2, 0.3);
  EXPECT_EQ(units["1"].complete, "Y");

  // GDAL closes an open ring; the unit is measured as the closed square.
  result = Run(Geo("unclosed.geojson"), Geo("lc.tif"), {}, "unclosed.shp");
  ASSERT_EQ(result.exitCode, 0) << result.err;
  units = ReadResults(Out("unclosed.shp").string());
  ASSERT_TRUE(units["1"].totHects);
  EXPECT_NEAR(*units["1"].totHects, 7.29, 1e-6);

  // A multipolygon whose second part is empty counts its first part only.
  result = Run(Geo("multi_empty_part.geojson"), Geo("lc.tif"), {}, "multi.shp");
  ASSERT_EQ(result.exitCode, 0) << result.err;
  units = ReadResults(Out("multi.shp").string());
  ASSERT_TRUE(units["1"].totHects);
  EXPECT_NEAR(*units["1"].totHects, 7.29, 1e-6);
  EXPECT_EQ(TempLeftovers(), std::vector<std::string>{});
  EXPECT_EQ(StoreBytes(), shippedStore_);
}

TEST_F(HostileInput, TextKeysWithQuotesHashesCommasAndNonAsciiLettersKeepTheirOwnUnits) {
  const QuaroResult result = Run(Geo("text_keys.shp"), Geo("lc.tif"));
  ASSERT_EQ(result.exitCode, 0) << result.err;
  auto units = ReadResults(Out().string());
  for (const std::string key : {"say \"hi\"", "x#y", "a,b"}) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(units[key].totHects);
    EXPECT_NEAR(*units[key].totHects, kSquareHectares, 1e-6);
    EXPECT_EQ(units[key].complete, "Y");
  }
  ASSERT_TRUE(units["Zo\u00eb \u0141\u00f3d\u017a"].totHects);
  EXPECT_NEAR(*units["Zo\u00eb \u0141\u00f3d\u017a"].totHects, 0.36, 1e-6);
  // The unit with the empty key stays in the output, unmeasured and not
  // marked complete: no value claims a result for it.
  const UnitResult& unkeyed = units.count("<null>") ? units["<null>"] : units[""];
  EXPECT_FALSE(unkeyed.totHects);
  EXPECT_NE(unkeyed.complete, "Y");
  EXPECT_EQ(units.size(), 5u);
  EXPECT_EQ(TempLeftovers(), std::vector<std::string>{});
}

TEST_F(HostileInput, GridWithoutNoDataValueCountsEveryCell) {
  const QuaroResult result = Run(Geo("units.shp"), Geo("lc_no_nodata.tif"));
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_FALSE(Contains(result.err, "NODATA Cells!")) << result.err;
  auto units = ReadResults(Out().string());
  ASSERT_EQ(units.size(), 2u);
  for (const auto& [key, unit] : units) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(unit.totHects);
    EXPECT_NEAR(*unit.totHects, kSquareHectares, 1e-6);
    EXPECT_EQ(unit.complete, "Y");
  }
}

}  // namespace
}  // namespace quaro::test
