// Black-box tests of `quaro coefficients calibrate` on grids with known
// per-class distributions (calibrate_fixtures.py), whose figures numpy
// computed; every refusal leaves the store as it was.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <sstream>

#include "run_quaro.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"

namespace quaro::test {
namespace {

namespace fs = std::filesystem;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// "value,cells,mean,p25,p75" per class, as the fixture script wrote them.
std::map<std::string, std::string> Expected(const fs::path& csv) {
  std::map<std::string, std::string> rows;
  for (const std::string& line : Lines(ReadFile(csv))) rows[line.substr(0, line.find(','))] = line;
  return rows;
}

struct PrintedRow {
  std::string name;
  std::string figures;  // "value,cells,mean,p25,p75"
  std::string source;
};

// A table line's columns: the table puts two spaces or more between them.
std::vector<std::string> Columns(const std::string& line) {
  static const std::regex gap(R"(\s{2,})");
  std::vector<std::string> columns;
  const std::string trimmed = std::regex_replace(line, std::regex(R"(^\s+)"), "");
  for (std::sregex_token_iterator it(trimmed.begin(), trimmed.end(), gap, -1), end; it != end; ++it)
    columns.push_back(*it);
  return columns;
}

// The rows of the printed table by class value.
std::map<std::string, PrintedRow> Printed(const std::string& out) {
  std::map<std::string, PrintedRow> rows;
  for (const std::string& line : Lines(out)) {
    const std::vector<std::string> c = Columns(line);
    if (c.size() < 6 || c[0] == "Value") continue;
    rows[c[0]] = {c[1], c[0] + "," + c[2] + "," + c[3] + "," + c[4] + "," + c[5], c.size() > 6 ? c[6] : ""};
  }
  return rows;
}

// "High Medium Low" per class of a stored set, as `show` prints it.
std::map<std::string, std::string> StoredCoefficients(const std::vector<std::string>& showLines) {
  std::map<std::string, std::string> rows;
  for (const std::string& line : showLines) {
    const std::vector<std::string> c = Columns(line);
    if (c.size() == 5 && c[0] != "Value") rows[c[0]] = c[2] + " " + c[3] + " " + c[4];
  }
  return rows;
}

class CalibrateCommand : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = std::make_unique<TempDir>();
    const std::string command = "/usr/bin/python3 '" + (SourceDir() / "tests" / "apps" / "calibrate_fixtures.py").string() +
                                "' make '" + Fixtures().string() + "' > '" + (Root() / "make.log").string() + "' 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_EQ(status, 0) << ReadFile(Root() / "make.log");
  }
  static void TearDownTestSuite() { root_.reset(); }
  static fs::path Root() { return root_->path(); }
  static fs::path Fixtures() { return Root() / "fixtures"; }
  static std::string Fixture(const std::string& name) { return (Fixtures() / name).string(); }

  void SetUp() override {
    store_ = dir_ / "isprops.xml";
    fs::copy_file(SourceDir() / "data" / "etc" / "isprops.xml", store_);
  }

  ProcessResult Quaro(std::vector<std::string> action) {
    std::vector<std::string> args{"coefficients", "--store", store_.string()};
    args.insert(args.end(), action.begin(), action.end());
    return RunQuaro(args);
  }
  ProcessResult Run(const std::string& landCover, const std::string& impervious, std::vector<std::string> extra,
                          const std::string& name = "Measured") {
    std::vector<std::string> args{"calibrate", "--landcover", Fixture(landCover), "--impervious", Fixture(impervious),
                                  "--name",    name,          "--quiet"};
    args.insert(args.end(), extra.begin(), extra.end());
    return Quaro(args);
  }
  std::map<std::string, std::string> Stored(const std::string& name) {
    ProcessResult shown = Quaro({"show", name});
    EXPECT_EQ(shown.exitCode, 0) << shown.err;
    return StoredCoefficients(Lines(shown.out));
  }

  TempDir dir_;
  fs::path store_;
  static std::unique_ptr<TempDir> root_;
};

std::unique_ptr<TempDir> CalibrateCommand::root_;

TEST_F(CalibrateCommand, MeansAndPercentilesMatchNumpyAndTheSetIsStored) {
  const auto expected = Expected(Fixtures() / "expected.csv");
  ProcessResult r = Run("lc.tif", "imp.tif", {});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto printed = Printed(r.out);
  // Class 41 has 30 cells, under the default minimum of 100: left out and named.
  for (const std::string value : {"11", "21", "22", "23"}) {
    ASSERT_TRUE(printed.count(value)) << value << "\n" << r.out;
    EXPECT_EQ(printed.at(value).figures, expected.at(value)) << r.out;
    EXPECT_EQ(printed.at(value).source, "");
  }
  EXPECT_EQ(printed.count("41"), 0u) << r.out;
  EXPECT_TRUE(Contains(r.err, "class 41 has 30 cells, fewer than 100")) << r.err;
  // Names from the grid's attribute table, else "Class N".
  EXPECT_EQ(printed.at("11").name, "Open Water");
  EXPECT_EQ(printed.at("21").name, "Built-up open");
  EXPECT_EQ(printed.at("22").name, "Class 22");

  // High is the 75th percentile, Medium the mean, Low the 25th.
  const auto stored = Stored("Measured");
  EXPECT_EQ(stored.size(), 4u);
  EXPECT_EQ(stored.at("21"), "37 37 37");
  EXPECT_EQ(stored.at("22"), "81 53.1 29.5");
  EXPECT_EQ(stored.at("23"), "81 70.8 61");
  ProcessResult list = Quaro({"list"});
  EXPECT_TRUE(Contains(list.out, "Measured\t4\n")) << list.out;
}

TEST_F(CalibrateCommand, MinimumCellsAndFromFillAndKeepClasses) {
  const auto expected = Expected(Fixtures() / "expected.csv");
  // With a minimum of 10, class 41 (30 cells) is measured too.
  ProcessResult low = Run("lc.tif", "imp.tif", {"--min-cells", "10"}, "Low minimum");
  ASSERT_EQ(low.exitCode, 0) << low.err;
  EXPECT_EQ(Printed(low.out).at("41").figures, expected.at("41"));

  // With --from, 41 takes the earlier set's row ("Deciduous Forest" 0 0 0 in
  // the default NLCD set), and the earlier set's other classes come along.
  ProcessResult from = Run("lc.tif", "imp.tif", {"--from", "NLCD 2001-2019"}, "With from");
  ASSERT_EQ(from.exitCode, 0) << from.err;
  const auto printed = Printed(from.out);
  EXPECT_EQ(printed.at("41").source, "NLCD 2001-2019 (too few cells)");
  EXPECT_EQ(printed.at("41").figures, expected.at("41"));  // measured figures still shown
  EXPECT_EQ(printed.at("21").name, "Developed Open Space");  // the earlier set's name wins over the grid's
  EXPECT_EQ(printed.at("95").source, "NLCD 2001-2019 (not in the grid)");
  EXPECT_EQ(printed.at("95").figures, "95,0,-,-,-");
  const auto original = Stored("NLCD 2001-2019"), stored = Stored("With from");
  EXPECT_EQ(stored.size(), original.size());  // every class of the earlier set, none more here
  EXPECT_EQ(stored.at("41"), original.at("41"));
  EXPECT_EQ(stored.at("95"), original.at("95"));
  EXPECT_EQ(stored.at("22"), "81 53.1 29.5");
  EXPECT_NE(stored.at("22"), original.at("22"));
}

TEST_F(CalibrateCommand, WithinCountsOnlyCellsWhoseCentresLieInTheUnits) {
  const auto expected = Expected(Fixtures() / "expected_within.csv");
  ProcessResult r = Run("lc.tif", "imp.tif", {"--within", Fixture("units.shp"), "--field", "UID", "--min-cells", "5"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto printed = Printed(r.out);
  ASSERT_EQ(printed.size(), expected.size()) << r.out;
  for (const auto& [value, line] : expected) EXPECT_EQ(printed.at(value).figures, line) << r.out;

  // The same units as a GeoPackage's layer, named FILE:LAYER as QGIS passes them.
  const std::string geopackage = (dir_ / "units.gpkg").string();
  const std::string copy = "ogr2ogr -f GPKG '" + geopackage + "' '" + Fixture("units.shp") + "' -nln parcels";
  ASSERT_EQ(std::system(copy.c_str()), 0);
  ProcessResult layer =
      Run("lc.tif", "imp.tif", {"--within", geopackage + ":parcels", "--field", "UID", "--min-cells", "5"}, "Layer");
  ASSERT_EQ(layer.exitCode, 0) << layer.err;
  const auto fromLayer = Printed(layer.out);
  ASSERT_EQ(fromLayer.size(), expected.size()) << layer.out;
  for (const auto& [value, line] : expected) EXPECT_EQ(fromLayer.at(value).figures, line) << layer.out;
}

TEST_F(CalibrateCommand, AnIntegerGridOffsetByWholeCellsIsReadWhereItReaches) {
  const auto expected = Expected(Fixtures() / "expected_offset.csv");
  ProcessResult r = Run("lc.tif", "imp_int16_offset.tif", {"--min-cells", "1"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto printed = Printed(r.out);
  ASSERT_EQ(printed.size(), expected.size()) << r.out;
  for (const auto& [value, line] : expected) EXPECT_EQ(printed.at(value).figures, line) << r.out;
}

// Grids stored from the south edge up hold the same cells as lc.tif and
// imp.tif: numpy's figures of those, whether one grid is turned or both.
TEST_F(CalibrateCommand, GridsStoredFromTheSouthGiveTheFiguresOfTheSameCellsStoredFromTheNorth) {
  struct Case {
    std::string landCover, impervious, expected;
    std::vector<std::string> extra;
  };
  const std::vector<std::string> within{"--within", Fixture("units.shp"), "--field", "UID", "--min-cells", "5"};
  const Case cases[] = {
      {"lc_up.tif", "imp_up.tif", "expected.csv", {"--min-cells", "10"}},
      {"lc_up.tif", "imp.tif", "expected.csv", {"--min-cells", "10"}},
      {"lc.tif", "imp_up.tif", "expected.csv", {"--min-cells", "10"}},
      {"lc_up.tif", "imp_up.tif", "expected_within.csv", within},
      {"lc.tif", "imp_int16_offset_up.tif", "expected_offset.csv", {"--min-cells", "1"}},
      {"lc_up.tif", "imp_int16_offset.tif", "expected_offset.csv", {"--min-cells", "1"}},
  };
  int set = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.landCover + " " + c.impervious + " " + c.expected);
    const auto expected = Expected(Fixtures() / c.expected);
    ProcessResult r = Run(c.landCover, c.impervious, c.extra, "Turned " + std::to_string(++set));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto printed = Printed(r.out);
    ASSERT_EQ(printed.size(), expected.size()) << r.out;
    for (const auto& [value, line] : expected) EXPECT_EQ(printed.at(value).figures, line) << r.out;
  }
  // Class names from the turned grid's attribute table.
  EXPECT_EQ(Printed(Run("lc_up.tif", "imp_up.tif", {}, "Names").out).at("11").name, "Open Water");
}

TEST_F(CalibrateCommand, RefusalsNameWhatIsWrongAndLeaveTheStoreAsItWas) {
  struct Case {
    std::string landCover, impervious;
    std::vector<std::string> extra;
    std::vector<std::string> said;
    std::string name = "Measured";
  };
  const std::vector<Case> cases = {
      {"lc.tif", "imp_half_cell.tif", {}, {"not on one lattice", "0.5 cell east-west"}},
      {"lc.tif", "imp_cell_size.tif", {}, {"cell sizes differ", "30 x 30", "15 x 15"}},
      {"lc.tif", "imp_other_crs.tif", {}, {"coordinate systems differ", "UTM zone 18N"}},
      {"lc.tif", "imp_far.tif", {"--from", "NLCD 2001-2019"}, {"no land-cover cell has an impervious value"}},
      {"lc.tif", "imp_float.tif", {}, {"floating-point", "Float32", "gdal_translate -ot Byte"}},
      {"lc_for_range.tif", "imp_127.tif", {}, {"3 cells outside 0-100", "column 7, row 3", "(value 127)",
                                               "declare it as the grid's no-data value", "-a_nodata 127"}},
      // Stored from the south, the file's first row holds the land cover's
      // last one: row 29's cell is the file's first out of range.
      {"lc_for_range.tif", "imp_127_up.tif", {}, {"3 cells outside 0-100", "column 39, row 0", "(value 127)"}},
      {"lc.tif", "imp_rotated.tif", {}, {"imp_rotated.tif is rotated or sheared", "gdalwarp -r near '"}},
      {"lc.tif", "imp.tif", {"--within", Fixture("units_utm.shp"), "--field", "UID"},
       {"units", "another coordinate system", "UTM zone 18N"}},
      {"lc.tif", "imp.tif", {"--within", Fixture("units.shp"), "--field", "NO_SUCH"}, {"NO_SUCH"}},
      {"lc.tif", "imp.tif", {"--within", "no_such_units.shp", "--field", "UID"}, {"no_such_units.shp"}},
      {"lc.tif", "imp.tif", {"--from", "No such set"}, {"no coefficient set named 'No such set'"}},
      {"lc.tif", "imp.tif", {}, {"'C-CAP' is already in"}, "C-CAP"},
  };
  const std::string before = ReadFile(store_);
  for (const Case& c : cases) {
    ProcessResult r = Run(c.landCover, c.impervious, c.extra, c.name);
    EXPECT_EQ(r.exitCode, 1) << c.impervious << r.err;
    for (const std::string& part : c.said) EXPECT_TRUE(Contains(r.err, part)) << part << "\n" << r.err;
    EXPECT_EQ(ReadFile(store_), before) << c.impervious;
  }
  // Values outside the range that differ get no hint to declare one of them no data.
  ProcessResult mixed = Run("lc_for_range.tif", "imp_mixed.tif", {});
  EXPECT_EQ(mixed.exitCode, 1);
  EXPECT_TRUE(Contains(mixed.err, "3 cells outside 0-100")) << mixed.err;
  EXPECT_FALSE(Contains(mixed.err, "-a_nodata")) << mixed.err;
  EXPECT_EQ(ReadFile(store_), before);
}

}  // namespace
}  // namespace quaro::test
