// `quaro run` on files damaged on disk and on features whose geometry is
// missing or out of every coordinate system's range. GDAL alone reads a
// damaged shapefile as a shorter layer (or hands over records without
// their geometry) and the run used to write a result for part of the units
// with exit 0; each case here stops with a message naming the file and the
// first bad record, or the unit, and writes nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "result_table.h"
#include "run_fixture.h"

namespace quaro::test {
namespace {

namespace fs = std::filesystem;

// A 240 m square over the 30 m cells: 64 cells, 5.76 ha.
constexpr double kSquareHectares = 5.76;

class DamagedInput : public RunFixture {
 protected:
  // A run of the analysis file with the density pieces of `density`.
  QuaroResult RunWithDensity(const std::string& analysis, const std::string& density) const {
    std::vector<std::string> args = RunArgs(
        analysis, Geo("lc.tif"), {"--density", density, "--density-field", "DENS", "--high", "400", "--low", "100"});
    *std::find(args.begin(), args.end(), "Medium") = "Calculate";
    return RunQuaro(args);
  }
};

TEST_F(DamagedInput, DamagedFilesStopTheRunNamingTheFileAndTheFirstBadRecord) {
  // Each damaged copy of the four units of units4.shp (made by
  // make_fixtures.py) goes wrong at record 3.
  struct Case {
    std::string what, analysis;
    std::vector<std::string> extra;
    int exitCode;
    std::string message;
  } cases[] = {
      {".shp cut inside record 3", "cut_shp.shp", {}, 1,
       Geo("cut_shp.shp") + ": record 3 (FID 2) is cut short: the file ends at byte 440, cut_shp.shx places the "
                            "record up to byte 508"},
      {".dbf cut inside record 3", "cut_dbf.shp", {}, 1,
       Geo("cut_dbf.dbf") + ": record 3 (FID 2) is cut short: the file ends at byte 90"},
      {".dbf header counting 2 of its 4 records", "short_dbf_header.shp", {}, 1,
       Geo("short_dbf_header.dbf") + ": record 3 (FID 2) has no attributes: the header of short_dbf_header.dbf "
                                     "counts 2 records, short_dbf_header.shx 4"},
      {".shx indexing 2 of the 4 shapes", "short_shx.shp", {}, 1,
       Geo("short_shx.shx") + ": record 3 (FID 2) is missing"},
      {"record 3 with an impossible point count", "corrupt_record.shp", {}, 1,
       Geo("corrupt_record.shp") + ": record 3 (FID 2): Corrupted .shp file : shape 2, nPoints=1000000"},
      // GDAL refuses to open it; the file is there, so it is damaged input,
      // not a wrong argument.
      {".shx cut inside record 3", "cut_shx.shp", {}, 1,
       "--analysis " + Geo("cut_shx.shp") + ": Cannot read " + Geo("cut_shx.shx") +
           ": record 3 (FID 2) is cut short: the file ends at byte 116, its header says 132"},
      // Read before the overlay, whose errors would pass for "no overlap".
      {"scenario layer whose .dbf header counts 1 of 2", "units4.shp",
       {"--scenario", Geo("short_dbf_scenario.shp") + "=22"}, 1,
       Geo("short_dbf_scenario.dbf") + ": record 2 (FID 1) has no attributes"},
      // GDAL reads whatever bytes an index entry points at: unit 3 with
      // unit 2's square.
      {".shx placing record 3 at record 2's bytes", "shx_elsewhere.shp", {}, 1,
       Geo("shx_elsewhere.shx") + ": record 3 (FID 2) overlaps record 2"},
      {".shx with records 2 and 3 swapped", "shx_swapped.shp", {}, 1,
       Geo("shx_swapped.shx") + ": record 3 (FID 2) is out of order"},
      {"scenario layer whose .shx places record 2 at record 1's bytes", "units4.shp",
       {"--scenario", Geo("shx_scenario.shp") + "=22"}, 1,
       Geo("shx_scenario.shx") + ": record 2 (FID 1) overlaps record 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QuaroResult result = Run(Geo(c.analysis), Geo("lc.tif"), c.extra);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    EXPECT_TRUE(Contains(result.err, c.message)) << result.err;
    ExpectStoppedCleanly(result);
    EXPECT_FALSE(fs::exists(Out())) << result.err;
  }
  ExpectNextRunWorks();
}

// GDAL takes a .prj it cannot parse for "no coordinate system": the run
// went on unchecked and wrote its result without a .prj.
TEST_F(DamagedInput, AProjectionFileThatCannotBeReadStopsTheRunNamingIt) {
  struct Case {
    std::string what;
    std::function<QuaroResult()> run;
    std::string option, layer;
  } cases[] = {
      {"analysis .prj cut in half", [&] { return Run(Geo("prj_cut.shp"), Geo("lc.tif")); }, "--analysis", "prj_cut"},
      {"analysis .prj of binary bytes", [&] { return Run(Geo("prj_binary.shp"), Geo("lc.tif")); }, "--analysis",
       "prj_binary"},
      {"analysis .prj empty", [&] { return Run(Geo("prj_empty.shp"), Geo("lc.tif")); }, "--analysis", "prj_empty"},
      {"density .prj cut in half", [&] { return RunWithDensity(Geo("units4.shp"), Geo("density_prj_cut.shp")); },
       "--density", "density_prj_cut"},
      {"scenario .prj cut in half",
       [&] { return Run(Geo("units4.shp"), Geo("lc.tif"), {"--scenario", Geo("scenario_prj_cut.shp") + "=22"}); },
       "--scenario", "scenario_prj_cut"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QuaroResult result = c.run();
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_TRUE(Contains(result.err, c.option + " " + Geo(c.layer + ".shp") + ": Cannot read " + Geo(c.layer + ".prj")))
        << result.err;
    ExpectStoppedCleanly(result);
    EXPECT_FALSE(fs::exists(Out())) << result.err;
  }
  ExpectNextRunWorks();
}

TEST_F(DamagedInput, UnreadableLandCoverStripIsNamedWithItsFile) {
  const fs::path cut = root_ / "lc_cut.tif";
  fs::copy_file(Geodata() / "lc.tif", cut);
  fs::resize_file(cut, fs::file_size(cut) - 300);
  const QuaroResult result = Run(Geo("units4.shp"), cut.string());
  EXPECT_EQ(result.exitCode, 1) << result.err;
  EXPECT_TRUE(Contains(result.err, "TIFFReadEncodedStrip() failed. (" + cut.string() + ")")) << result.err;
  ExpectStoppedCleanly(result);
  EXPECT_FALSE(fs::exists(Out())) << result.err;
}

TEST_F(DamagedInput, FeaturesWithoutGeometryAreNamedAndTheOthersMeasured) {
  const std::string notice =
      "No Geometry\n2 features of without_geometry have no geometry and take no part in the analysis (UID 2, 3).";
  // The notice is kept back by --quiet, and shown without it.
  const QuaroResult quiet = Run(Geo("without_geometry.shp"), Geo("lc.tif"));
  ASSERT_EQ(quiet.exitCode, 0) << quiet.err;
  EXPECT_FALSE(Contains(quiet.err, notice)) << quiet.err;
  std::vector<std::string> args = RunArgs(Geo("without_geometry.shp"), Geo("lc.tif"));
  std::erase(args, std::string("--quiet"));
  const QuaroResult result = RunQuaro(args);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_TRUE(Contains(result.err, notice)) << result.err;
  auto units = ReadResults(Out().string());
  EXPECT_EQ(units.size(), 2u);
  for (const char* key : {"1", "4"}) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(units[key].totHects);
    EXPECT_NEAR(*units[key].totHects, kSquareHectares, 1e-6);
    EXPECT_EQ(units[key].complete, "Y");
  }
  EXPECT_EQ(TempLeftovers(), std::vector<std::string>{});
}

TEST_F(DamagedInput, CoordinatesBeyondAnyCoordinateSystemAreRefusedBeforeAnythingIsWritten) {
  const std::string beyond = " has a coordinate beyond the range of any coordinate system (x = ";
  struct Case {
    std::string what;
    std::function<QuaroResult()> run;
    std::string message;
  } cases[] = {
      {"unit vertex at 1e300", [&] { return Run(Geo("far_vertex.shp"), Geo("lc.tif")); },
       "Coordinates\nThe unit UID 2 of the Analysis Layer (far_vertex)" + beyond + "1E+300).\n"
       "Correct its geometry, then run the analysis again."},
      {"unit vertex not a number", [&] { return Run(Geo("nan_vertex.shp"), Geo("lc.tif")); },
       "The unit UID 2 of the Analysis Layer (nan_vertex) has a coordinate that is not a finite number."},
      {"scenario vertex at 1e300",
       [&] { return Run(Geo("units4.shp"), Geo("lc.tif"), {"--scenario", Geo("far_scenario.shp") + "=22"}); },
       "The feature with id 0 of the layer far_scenario" + beyond + "1E+300)."},
      {"density vertex at -1e300", [&] { return RunWithDensity(Geo("units4.shp"), Geo("far_density.shp")); },
       "The feature with id 1 of the layer far_density" + beyond + "-1E+300)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QuaroResult result = c.run();
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_TRUE(Contains(result.err, c.message)) << result.err;
    ExpectStoppedCleanly(result);
    EXPECT_FALSE(fs::exists(Out())) << result.err;
  }
  ExpectNextRunWorks();
}

}  // namespace
}  // namespace quaro::test
