// `quaro run` on grids stored from the south edge up (a positive y
// resolution, origin at the south edge): the oracle reads the same cells
// from their north-up twins (lc.tif, imp.tif), so a grid read upside down
// shows as units with one another's figures. A rotated grid is refused
// before anything is written.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run_analysis_fixture.h"

namespace quaro::test {
namespace {

class RunOrientation : public RunAnalysis {};

TEST_F(RunOrientation, GridsStoredFromTheSouthGiveTheFiguresOfTheirNorthUpTwins) {
  const std::string table = (Root() / "out" / "orientation.csv").string();
  struct Case {
    std::string name, landcover, impervious;  // impervious: empty for none
    std::vector<std::string> extra;
    std::string oracle;
  };
  const Case cases[] = {
      {"up_centre.shp", "lc_up.tif", "", {"--nodata-area", "--range"}, "--nodata-area --range"},
      {"up_fraction.shp", "lc_up.tif", "", {"--cells", "fraction", "--nodata-area"}, "--cells fraction --nodata-area"},
      {"up_scenarios.shp",
       "lc_up.tif",
       "",
       {"--scenario", Fixture("dev.shp") + "=23", "--scenario", Fixture("devb.shp") + "=11"},
       "--scenario dev=23 --scenario devb=11"},
      {"up_measured.shp", "lc_up.tif", "imp_up.tif", {}, ""},
      {"up_measured_fraction.shp", "lc_up.tif", "imp_up.tif", {"--cells", "fraction"}, "--cells fraction"},
      // Two byte grids over every land-cover cell, read side by side.
      {"up_measured_cover.shp", "lc_up.tif", "imp_cover_up.tif", {}, ""},
      // One grid of each orientation on one lattice.
      {"up_landcover_only.shp", "lc_up.tif", "imp.tif", {}, ""},
      {"up_impervious_only.shp", "lc.tif", "imp_up.tif", {"--cells", "fraction"}, "--cells fraction"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    landcover_ = Fixture(c.landcover);
    std::vector<std::string> extra = c.extra;
    std::string oracle = c.oracle;
    if (!c.impervious.empty()) {
      extra.insert(extra.end(), {"--impervious", Fixture(c.impervious), "--class-table", table});
      // The oracle reads the north-up twin: the same cells, rows stored from the north.
      std::string twin = c.impervious;
      if (const auto up = twin.find("_up"); up != std::string::npos) twin.erase(up, 3);
      oracle += " --impervious " + Quoted(Fixture(twin)) + " --class-table " + Quoted(table);
    }
    ProcessResult r = Run(c.name, extra);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ExpectMatchesOracle(oracle);
    ExpectTempEmpty();
  }
}

// The cell is named as the file numbers it: land-cover cell (1, 1) is the
// impervious grid's column 2 and, of its 32 rows stored from the south,
// row 32 - 1 - 2 = 29.
TEST_F(RunOrientation, AnOutOfRangeCellIsNamedAsItsFileNumbersIt) {
  landcover_ = Fixture("lc_up.tif");
  ProcessResult r = Run("up_bad.shp", {"--impervious", Fixture("imp_bad_up.tif")});
  EXPECT_EQ(r.exitCode, 1) << r.err;
  const std::string said = r.out + r.err;
  EXPECT_TRUE(Contains(said, "1 cell outside 0-100 in the units; the first is at column 2, row 29 (value 200)"))
      << said;
  EXPECT_FALSE(fs::exists(out_));
}

TEST_F(RunOrientation, ARotatedGridIsRefusedNamingItAndTheStepThatMakesItNorthUp) {
  const std::string table = (Root() / "out" / "rotated.csv").string();
  struct Case {
    std::string landcover, impervious, option, grid;
  };
  const Case cases[] = {
      {"lc_rotated.tif", "", "--landcover", "lc_rotated.tif"},
      {"lc.tif", "imp_rotated.tif", "--impervious", "imp_rotated.tif"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.grid);
    landcover_ = Fixture(c.landcover);
    std::vector<std::string> extra{"--class-table", table};
    if (!c.impervious.empty()) extra.insert(extra.end(), {"--impervious", Fixture(c.impervious)});
    ProcessResult r = Run("rotated.shp", extra);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    const std::string said = r.out + r.err;
    const std::string path = Fixture(c.grid);
    EXPECT_TRUE(Contains(said, c.option + " " + path + ": The grid " + path + " is rotated or sheared")) << said;
    EXPECT_TRUE(Contains(said, "gdalwarp -r near " + Quoted(path))) << said;
    EXPECT_FALSE(fs::exists(out_));
    EXPECT_FALSE(fs::exists(table));
    ExpectTempEmpty();
  }
}

}  // namespace
}  // namespace quaro::test
