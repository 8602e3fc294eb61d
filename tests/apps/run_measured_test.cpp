// `quaro run --impervious`: the measured impervious area beside the
// estimate, checked against the oracle's own reading of the impervious
// grid, and the grids it refuses before anything is written.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "run_analysis_fixture.h"

namespace quaro::test {
namespace {

class RunMeasured : public RunAnalysis {};

TEST_F(RunMeasured, MeasuredFieldsMatchAnIndependentReadingOfTheGrid) {
  const std::vector<std::string> density{"--density", Fixture("dens.shp"), "--density-field", "DENS",
                                         "--high",    "1000",             "--low",           "200"};
  auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const std::string table = (Root() / "out" / "measured.csv").string();
  struct Case {
    std::string name, field, units, coefficient;
    std::vector<std::string> extra;
    std::string oracle;
    std::string grid{};  // empty: imp.tif, which stops short of the land cover's east edge
  };
  // The oracle measures every unit from its own shape: a scenario or a
  // density band that changed the measure would show.
  const Case cases[] = {
      {"measured_centre.shp", "UID", "Meters", "Medium", {}, "--option Medium"},
      {"measured_fraction.shp", "UID", "Meters", "Medium", {"--cells", "fraction"}, "--cells fraction"},
      // A grid over every land-cover cell: two byte grids read side by side.
      {"measured_cover.shp", "UID", "Meters", "Medium", {}, "", "imp_cover.tif"},
      {"measured_cover_fraction.shp", "UID", "Meters", "Medium", {"--cells", "fraction"}, "--cells fraction",
       "imp_cover.tif"},
      {"measured_feet.shp", "UNAME", "Feet", "High", {}, "--field UNAME --units Feet --option High"},
      {"measured_scenarios.shp",
       "UID",
       "Meters",
       "Low",
       {"--scenario", Fixture("dev.shp") + "=23", "--scenario", Fixture("devb.shp") + "=11"},
       "--option Low --scenario dev=23 --scenario devb=11"},
      {"measured_density.shp", "UID", "Meters", "Calculate", density, "--option Calculate --selected 1,2,3,4,6,7"},
      {"measured_density_fraction.shp",
       "UID",
       "Meters",
       "Calculate",
       with(density, {"--cells", "fraction", "--scenario", Fixture("devc.shp") + "=22"}),
       "--cells fraction --option Calculate --selected 1,2,3,4,6,7 --scenario devc=22"},
      // Units 3 and 4 share a basin: their measures add up.
      {"measured_joined.shp",
       "BASIN",
       "Meters",
       "Medium",
       {"--join", Fixture("basins.dbf") + ":UNIT=UID", "--range"},
       "--field BASIN --output-field analyfld --range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string grid = Fixture(c.units == "Feet" ? "imp_ft.tif" : c.grid.empty() ? "imp.tif" : c.grid);
    ProcessResult r =
        Run(c.name, with(c.extra, {"--impervious", grid, "--class-table", table}), c.field, c.units, c.coefficient);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ExpectMatchesOracle(c.oracle + " --impervious " + Quoted(grid) + " --class-table " + Quoted(table));
    ExpectTempEmpty();
  }
}

TEST_F(RunMeasured, CellsWithoutAnImperviousValueAreCountedInANotice) {
  quiet_ = false;
  ProcessResult r = Run("notice.shp", {"--impervious", Fixture("imp.tif")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto [status, count] = Shell(std::string(kPython) + " " + Quoted(Oracle().string()) + " impnodata " +
                                         Quoted(Fixtures().string()) + " --impervious " + Quoted(Fixture("imp.tif")),
                                     Root() / "impnodata.log");
  ASSERT_EQ(status, 0) << count;
  const std::string cells = count.substr(0, count.find('\n'));
  const std::string said = r.out + r.err;
  EXPECT_TRUE(Contains(said, cells + " classified cells of the units have no impervious value")) << said;
  EXPECT_TRUE(Contains(said, "pctMeas is a lower bound")) << said;
}

// The fields' place and the reports; without --impervious nothing of it
// shows (the other suites check the output as it always was).
TEST_F(RunMeasured, MeasuredFieldsComeLastAndTheReportsNameThem) {
  ProcessResult r = Run("measured_order.shp", {"--nodata-area", "--range", "--impervious", Fixture("imp.tif")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto [status, info] = Shell("ogrinfo -so " + Quoted(out_.string()) + " measured_order", Root() / "mo.log");
  ASSERT_EQ(status, 0) << info;
  std::size_t at = 0;
  for (const char* field : {"NDHects: Real (18.6)", "pctISHi: Real (10.2)", "MeasISHec: Real (18.6)",
                            "pctMeas: Real (10.2)"}) {
    const std::size_t found = info.find(field, at);
    ASSERT_NE(found, std::string::npos) << field << " after position " << at << "\n" << info;
    at = found;
  }
  const std::string met = ReadFile(fs::path(out_).replace_extension(".met"));
  EXPECT_TRUE(Contains(met, "      Attribute_Label: MeasISHec\r\n\r\n      Attribute_Definition: Impervious surface "
                            "area that the impervious grid measures"))
      << met;
  const std::string prm = ReadFile(fs::path(out_).replace_extension(".prm"));
  EXPECT_TRUE(Contains(prm, "  Impervious Grid (measured): imp")) << prm;
  // The run record lists the grid's file among the inputs.
  const auto record = nlohmann::json::parse(ReadFile(fs::path(out_).replace_extension(".run.json")));
  std::vector<std::string> files;
  for (const auto& input : record.at("inputs"))
    if (input.at("role") == "Impervious Grid")
      for (const auto& file : input.at("files")) files.push_back(file.at("path"));
  EXPECT_EQ(files, std::vector<std::string>{Fixture("imp.tif")});
  EXPECT_EQ(record.at("options").at("--impervious"), Fixture("imp.tif"));
}

// A GeoPackage class table gains the column too; without a scenario its
// rows add up to the output's measured areas (which the oracle checks above).
TEST_F(RunMeasured, GeoPackageClassTableHoldsTheMeasuredColumn) {
  const fs::path gpkg = Root() / "out" / "measured_classes.gpkg";
  ProcessResult r = Run("measured_gpkg.shp", {"--impervious", Fixture("imp.tif"), "--class-table",
                                              gpkg.string() + ":classes"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto [status, info] = Shell("ogrinfo -so " + Quoted(gpkg.string()) + " classes", Root() / "gc.log");
  ASSERT_EQ(status, 0) << info;
  EXPECT_TRUE(Contains(info, "impervious_area: Real")) << info;
  EXPECT_TRUE(Contains(info, "measured_impervious_area: Real")) << info;
  auto sum = [&](const std::string& source, const std::string& sql) {
    const auto [ok, text] = Shell("ogrinfo -q " + Quoted(source) + " -sql " + Quoted(sql), Root() / "sum.log");
    EXPECT_EQ(ok, 0) << text;
    const std::size_t at = text.find("= ");
    return at == std::string::npos ? -1.0 : std::stod(text.substr(at + 2));
  };
  const double rows = sum(gpkg.string(), "SELECT SUM(measured_impervious_area) AS s FROM classes");
  const double units = sum(out_.string(), "SELECT SUM(MeasISHec) AS s FROM measured_gpkg");
  EXPECT_GT(units, 0);
  EXPECT_NEAR(rows, units, 1e-5);
  ExpectMatchesOracle("--impervious " + Quoted(Fixture("imp.tif")));
}

// Refused before anything is written: the run's output, its class table.
TEST_F(RunMeasured, GridsThatCannotBeMeasuredAreRefusedAndNothingIsWritten) {
  const std::string table = (Root() / "out" / "refused_measured.csv").string();
  struct Case {
    std::string grid, message;
  };
  const Case cases[] = {
      {"imp_shifted.tif",
       "The grids' cells are not on one lattice: the impervious grid's cells are shifted by 0.5 cell east-west"},
      {"imp_ft.tif", "The grids' coordinate systems differ"},
      // Land-cover cell (1, 1) is impervious cell (2, 2): one cell west and north.
      {"imp_bad.tif",
       "The impervious grid holds 1 cell outside 0-100 in the units; the first is at column 2, row 2 (value 200)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.grid);
    ProcessResult r = Run("refused_measured.shp", {"--impervious", Fixture(c.grid), "--class-table", table});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_TRUE(Contains(r.out + r.err, c.message)) << r.out << r.err;
    EXPECT_FALSE(fs::exists(out_));
    EXPECT_FALSE(fs::exists(table));
    ExpectTempEmpty();
  }
}

}  // namespace
}  // namespace quaro::test
