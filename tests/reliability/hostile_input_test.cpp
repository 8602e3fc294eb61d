// `quaro run` on broken and unusual geodata: each input either gives a
// sound result or stops with a message that says why, leaving temp empty,
// the coefficient store as it was and no output behind.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "result_table.h"
#include "run_fixture.h"
#include "support/fixtures.h"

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
       "No feature of the Analysis Layer (empty_geometries) has a shape with an area and a UID: there is nothing "
       "to analyse."},
      {"zero features", "zero_features.shp", "lc.tif", {},
       "The Analysis Layer (zero_features) has no features: there is nothing to analyse."},
      {"float grid", "units.shp", "lc_float.tif", {}, "\"lc_float\" is not an integer raster"},
      {"geographic grid", "units.shp", "lc_geographic.tif", {},
       "The Land Cover Layer (lc_geographic) is in geographic coordinates"},
      {"other projection", "units_mercator.shp", "lc.tif", {},
       "The Analysis Layer (units_mercator) and the Land Cover Layer (lc) are not in the same projection."},
      {"other projection, both systems named", "units_mercator.shp", "lc.tif", {},
       "\nAnalysis Layer: WGS 84 / Pseudo-Mercator; Land Cover Layer: NAD83 / UTM zone 18N\n"},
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

// SQLite read a GeoPackage's --where as it was: a UNION added units, a
// statement ran with its tail dropped. The filter is one OGR SQL
// expression, meaning for a GeoPackage what it means for a shapefile.
TEST_F(HostileInput, WhereOnAGeoPackageIsOneOgrSqlExpressionAndChangesNothing) {
  const fs::path gpkg = root_ / "units4.gpkg";
  ASSERT_EQ(std::system(("ogr2ogr -f GPKG '" + gpkg.string() + "' '" + Geo("units4.shp") + "' -nln sheds").c_str()), 0);
  const std::string before = ReadFile(gpkg);
  struct Case {
    std::string where, message;
  } cases[] = {
      {"UID = 1 UNION SELECT * FROM sheds", "unexpected UNION"},
      {"1=1; DROP TABLE sheds", "Invalid filter: SQL Expression Parsing Error"},
      {"UID IN (SELECT UID FROM sheds WHERE UID < 3)", "unexpected SELECT"},
      {"abs(UID) = 1", "abs() is not a function of OGR SQL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    const QuaroResult result = Run(gpkg.string() + ":sheds", Geo("lc.tif"), {"--where", c.where});
    EXPECT_EQ(result.exitCode, 2) << result.err;
    EXPECT_TRUE(Contains(result.err, "--where '" + c.where + "': ") && Contains(result.err, c.message)) << result.err;
    ExpectStoppedCleanly(result);
    EXPECT_FALSE(fs::exists(Out())) << result.err;
    EXPECT_EQ(ReadFile(gpkg), before);
  }
  for (const auto& [source, out] : {std::pair{gpkg.string() + ":sheds", "from_gpkg.shp"},
                                    std::pair{Geo("units4.shp"), "from_shp.shp"}}) {
    SCOPED_TRACE(source);
    const QuaroResult result = Run(source, Geo("lc.tif"), {"--where", "UID IN (1, 3) OR UID > 3.5"}, out);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    auto units = ReadResults(Out(out).string());
    std::vector<std::string> keys;
    for (const auto& [key, unit] : units) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"1", "3", "4"}));
  }
}

// The run's arguments with another coefficient option (and its options).
std::vector<std::string> WithCoefficient(std::vector<std::string> args, const std::string& coefficient,
                                         const std::vector<std::string>& extra) {
  const auto option = std::find(args.begin(), args.end(), "--coefficient");
  if (option != args.end() && option + 1 != args.end()) *(option + 1) = coefficient;
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

std::vector<std::string> AllHighDensity(const std::string& densityLayer) {
  return {"--density", Geo(densityLayer), "--density-field", "DENS", "--high", "1000", "--low", "200"};
}

void ExpectSameResults(const std::string& shapefile, const std::string& expectedShapefile) {
  auto units = ReadResults(shapefile);
  auto expected = ReadResults(expectedShapefile);
  ASSERT_EQ(units.size(), expected.size());
  for (const auto& [key, unit] : expected) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(units[key].totHects && unit.totHects && units[key].pctIS && unit.pctIS);
    EXPECT_NEAR(*units[key].totHects, *unit.totHects, 1e-6);
    EXPECT_NEAR(*units[key].pctIS, *unit.pctIS, 1e-6);
  }
}

TEST_F(HostileInput, LayersInTheGridsSystemWordedTheEsriWayAreMeasuredAsTheSameDataInUtm) {
  // Their .prj names the grid's "Albers Conical Equal Area" otherwise.
  for (const char* layer : {"units_albers", "scenario_albers", "density_albers"}) {
    EXPECT_EQ(ReadFile(Geodata() / (std::string(layer) + ".prj")).rfind("PROJCS[\"Albers_Conical_Equal_Area\"", 0), 0u)
        << layer;
  }
  const std::string units = Geo("units_albers.shp"), grid = Geo("lc_albers.tif");
  struct Case {
    std::string what;
    std::vector<std::string> albers, utm;
  } cases[] = {
      {"analysis layer", RunArgs(units, grid, {}, "albers.shp"),
       RunArgs(Geo("units.shp"), Geo("lc.tif"), {}, "utm.shp")},
      {"scenario", RunArgs(units, grid, {"--scenario", Geo("scenario_albers.shp") + "=23"}, "albers.shp"),
       RunArgs(Geo("units.shp"), Geo("lc.tif"), {"--scenario", Geo("scenario.shp") + "=23"}, "utm.shp")},
      // Density 5000 everywhere, high from 1000 on: every piece is high.
      {"density layer", WithCoefficient(RunArgs(units, grid, {}, "albers.shp"), "Calculate",
                                        AllHighDensity("density_albers.shp")),
       WithCoefficient(RunArgs(Geo("units.shp"), Geo("lc.tif"), {}, "utm.shp"), "High", {})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QuaroResult albers = RunQuaro(c.albers);
    ASSERT_EQ(albers.exitCode, 0) << albers.err;
    EXPECT_FALSE(Contains(albers.err, "projection")) << albers.err;
    const QuaroResult utm = RunQuaro(c.utm);
    ASSERT_EQ(utm.exitCode, 0) << utm.err;
    ExpectSameResults(Out("albers.shp").string(), Out("utm.shp").string());
    EXPECT_EQ(TempLeftovers(), std::vector<std::string>{});
  }
  // The scenario took part: its unit's share differs from the plain run's.
  ASSERT_EQ(RunQuaro(RunArgs(units, grid, {"--scenario", Geo("scenario_albers.shp") + "=23"}, "with.shp")).exitCode, 0);
  ASSERT_EQ(RunQuaro(RunArgs(units, grid, {}, "without.shp")).exitCode, 0);
  auto with = ReadResults(Out("with.shp").string());
  auto without = ReadResults(Out("without.shp").string());
  ASSERT_TRUE(with["1"].pctIS && without["1"].pctIS);
  EXPECT_GT(std::abs(*with["1"].pctIS - *without["1"].pctIS), 0.1);
}

TEST_F(HostileInput, ScenarioOrDensityLayerInAnotherSystemIsToldNamingBothSystems) {
  const QuaroResult scenario =
      Run(Geo("units.shp"), Geo("lc.tif"), {"--scenario", Geo("scenario_mercator.shp") + "=23"}, "scenario.shp");
  ASSERT_EQ(scenario.exitCode, 0) << scenario.err;  // --yes: on without the scenario
  EXPECT_TRUE(Contains(scenario.err,
                       "The Analysis Layer and the Development Scenario (scenario_mercator) are not in the same "
                       "projection.\nAnalysis Layer: NAD83 / UTM zone 18N; Development Scenario: WGS 84 / "
                       "Pseudo-Mercator\nWould you like to continue with the analysis without this scenario?"))
      << scenario.err;
  ASSERT_EQ(Run(Geo("units.shp"), Geo("lc.tif"), {}, "plain.shp").exitCode, 0);
  ExpectSameResults(Out("scenario.shp").string(), Out("plain.shp").string());

  const QuaroResult density = RunQuaro(WithCoefficient(RunArgs(Geo("units.shp"), Geo("lc.tif")), "Calculate",
                                                       AllHighDensity("density_mercator.shp")));
  EXPECT_TRUE(Contains(density.err,
                       "Analysis Layer: NAD83 / UTM zone 18N; Population Density Layer: WGS 84 / Pseudo-Mercator"))
      << density.err;
  EXPECT_TRUE(Contains(density.err, "2) Check that the Analysis Layer and the Population Density Layer are in the "
                                    "same projection."))
      << density.err;
  ExpectStoppedCleanly(density);
  EXPECT_FALSE(fs::exists(Out()));
}

TEST_F(HostileInput, InputFileWhoseNameHoldsAHashIsFoundAndNamedWhole) {
  const QuaroResult result = Run(Geo("my#units.shp"), Geo("lc.tif"));
  ASSERT_EQ(result.exitCode, 0) << result.err;
  auto units = ReadResults(Out().string());
  ASSERT_EQ(units.size(), 2u);
  for (const auto& [key, unit] : units) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(unit.totHects);
    EXPECT_NEAR(*unit.totHects, kSquareHectares, 1e-6);
  }
  EXPECT_TRUE(Contains(ReadFile(OutFolder() / "result.prm"), "Analysis Layer: my#units\r\n"));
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
