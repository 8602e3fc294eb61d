// `quaro run` over grids whose background (0, or the largest value of the
// cell type) carries no declared no-data value, as some downloads come: the
// run stops at the class the set lacks, counts its cells and says how to
// declare it as no data; done so, the run goes through.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "result_table.h"
#include "run_fixture.h"

namespace quaro::test {
namespace {

namespace fs = std::filesystem;

class BackgroundClass : public RunFixture {};

TEST_F(BackgroundClass, MissingBackgroundClassIsCountedAndDeclaringItAsNoDataLetsTheRunThrough) {
  // The background fills the two western columns; the first unit covers
  // the second of them over 8 rows: 8 cells.
  struct Case {
    std::string grid, value;
  } cases[] = {{"lc_background_0.tif", "0"}, {"lc_background_255.tif", "255"}, {"lc_background_65535.tif", "65535"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.grid);
    const fs::path grid = root_ / c.grid;
    fs::copy_file(Geo(c.grid), grid);
    const QuaroResult refused = Run(Geo("units.shp"), grid.string());
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(Contains(refused.err,
                         "No coefficients defined in the selected Coefficient Set for the land cover class " + c.value +
                             "!\nThe land cover grid has 8 cells of this class inside the analysis units.\nIf " +
                             c.value + " marks cells without data, declare it as the grid's no-data value and run the "
                                       "analysis again:\n  gdal_edit.py -a_nodata " + c.value + " " + grid.string()))
        << refused.err;
    ExpectStoppedCleanly(refused);

    ASSERT_EQ(std::system(("gdal_edit.py -a_nodata " + c.value + " '" + grid.string() + "'").c_str()), 0);
    const QuaroResult declared = Run(Geo("units.shp"), grid.string());
    ASSERT_EQ(declared.exitCode, 0) << declared.err;
    auto units = ReadResults(Out().string());
    ASSERT_TRUE(units["1"].totHects);
    EXPECT_NEAR(*units["1"].totHects, (64 - 8) * 0.09, 1e-6);  // 30 m cells: 0.09 ha each
    EXPECT_EQ(units["1"].complete, "N");
    EXPECT_EQ(units["2"].complete, "Y");
    EXPECT_EQ(TempLeftovers(), std::vector<std::string>{});
  }
}

TEST_F(BackgroundClass, OtherMissingClassesGetTheCountWithoutTheHint) {
  // Class 11 has 16 cells in the first unit and 25 in the second.
  const fs::path csv = root_ / "no11.csv";
  std::ofstream(csv) << "Value,ClassName,High,Medium,Low\n21,Open,20,10,5\n22,Low,50,35,20\n23,Medium,80,65,50\n";
  const QuaroResult imported =
      RunQuaro({"coefficients", "--store", Store().string(), "import", csv.string(), "--name", "No water"});
  ASSERT_EQ(imported.exitCode, 0) << imported.err;
  std::vector<std::string> args = RunArgs(Geo("units.shp"), Geo("lc.tif"));
  *(std::find(args.begin(), args.end(), "--set") + 1) = "No water";
  const QuaroResult refused = RunQuaro(args);
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_TRUE(Contains(refused.err,
                       "No coefficients defined in the selected Coefficient Set for the land cover class 11!\n"
                       "The land cover grid has 41 cells of this class inside the analysis units."))
      << refused.err;
  EXPECT_FALSE(Contains(refused.err, "gdal_edit.py")) << refused.err;
}

}  // namespace
}  // namespace quaro::test
