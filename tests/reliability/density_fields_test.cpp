// A density run reads the density from the density layer and the unit key
// from the analysis layer, whatever names the two layers share (in any
// case, or long names that a shapefile shortens alike), and the output
// keeps the key under the analysis layer's own name for it.

#include <gtest/gtest.h>

#include <algorithm>

#include "result_table.h"
#include "run_fixture.h"

namespace quaro::test {
namespace {

class DensityFields : public RunFixture {
 protected:
  QuaroResult DensityRun(const std::string& analysis, const std::string& keyField, const std::string& density,
                         const std::string& densityField, const std::string& out) {
    std::vector<std::string> args = RunArgs(
        Geo(analysis), Geo("lc.tif"),
        {"--density", Geo(density), "--density-field", densityField, "--high", "1000", "--low", "200"}, out);
    std::replace(args.begin(), args.end(), std::string("Medium"), std::string("Calculate"));
    std::replace(args.begin(), args.end(), std::string("UID"), keyField);  // the --field value
    std::erase(args, std::string("--quiet"));  // the notices are looked at
    return RunQuaro(args);
  }
};

TEST_F(DensityFields, FieldsBothLayersHoldDoNotTradePlaces) {
  // Each density layer covers the first unit only, at a density between the
  // thresholds (medium); its other fields name the second unit, or (the
  // shared pair) hold DENS = 1e9 in the units and UID = 77 in the density.
  // The first unit's cells: 16 of class 11 (0 %), 32 of 21 (10 %) and 16 of
  // 22 (35 %): (320 + 560) / 64 = 13.75 % of 5.76 ha.
  struct Case {
    std::string analysis, keyField, density, densityField, out, insideKey, outsideKey;
  } cases[] = {
      {"units_shared.shp", "UID", "density_shared.shp", "DENS", "shared.shp", "1", "2"},
      {"long_keys.gpkg", "WATERSHED_CODE", "density_long.gpkg", "DENSITY_PER_KM2", "code.gpkg", "1", "2"},
      {"long_keys.gpkg", "WATERSHED_NAME", "density_long.gpkg", "DENSITY_PER_KM2", "name.gpkg", "north", "south"},
      {"units_area_key.shp", "AREA", "density.shp", "DENS", "area.shp", "north", "south"},
      {"hucs.gpkg", "HUC12", "density.shp", "DENS", "hucs.gpkg", "20402060105", "20402060106"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.analysis + " " + c.keyField + " with " + c.density);
    const QuaroResult run = DensityRun(c.analysis, c.keyField, c.density, c.densityField, c.out);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto results = ReadResults(Out(c.out).string(), c.keyField);
    ASSERT_EQ(results.size(), 1u);
    const std::string& first = c.insideKey;
    ASSERT_TRUE(results.count(first)) << "the unit key was not read from the analysis layer";
    ASSERT_TRUE(results.at(first).pctIS && results.at(first).totHects);
    EXPECT_DOUBLE_EQ(*results.at(first).pctIS, 13.75);
    EXPECT_DOUBLE_EQ(*results.at(first).totHects, 5.76);
    EXPECT_TRUE(Contains(run.err, "and is left out of the output:\n  " + c.outsideKey + "\n")) << run.err;
  }
}

}  // namespace
}  // namespace quaro::test
