// `quaro run` tells what happened: a scenario row the run went on without
// is marked skipped, with its reason, in the parameter report, the
// metadata report and the run record; features without area or key are
// counted and named; an empty layer is told it is empty.

#include <gtest/gtest.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "geodata_writer.h"
#include "result_table.h"
#include "run_fixture.h"
#include "support/fixtures.h"

namespace quaro::test {
namespace {

namespace fs = std::filesystem;

// The grid's north-west corner, in metres of EPSG:32618. The grid reaches 100 m east and 100 m
// south of it.
constexpr double kWest = 500000, kNorth = 4000000;

// Each test writes its own layers beside the shared grid, runs the program through RunOver and
// then compares the text it printed, the reports and the run record. Layers are placed in cell
// units by Square, so the expected figures can be counted in cells of 0.01 ha.
class ReportsTell : public RunFixture {
 protected:
  ReportsTell() {
    // 10 x 10 cells of 10 m, class 21 (Developed Open Space) on the west
    // half, 41 (Deciduous Forest) on the east.
    std::vector<std::uint8_t> cells;
    for (int row = 0; row < 10; ++row)
      for (int column = 0; column < 10; ++column) cells.push_back(column < 5 ? 21 : 41);
    WriteGrid(root_ / "lc.tif", {32618, kWest, kNorth, 10, 10, 10}, cells);
  }

  // A square of side x side whole cells whose north-west cell is (column, row), rows counted
  // southwards. Square(1, 1, 2) runs from 10 to 30 m east and from 10 to 30 m south of the corner,
  // that is 4 cells. Its sides lie on cell borders, so no cell is cut.
  std::string Square(double column, double row, double side) const {
    return RectangleWkt(kWest + 10 * column, kNorth - 10 * (row + side), kWest + 10 * (column + side),
                        kNorth - 10 * row);
  }
  std::string File(const std::string& name) const { return (root_ / name).string(); }

  // quaro run over the units with notices shown (no --quiet).
  QuaroResult RunOver(const std::string& units, const std::string& field, const std::vector<std::string>& extra,
                      const std::string& coefficient = "Medium") const {
    std::vector<std::string> args{"run",         "--install-dir", Install().string(), "--analysis", File(units),
                                  "--field",     field,           "--landcover",      File("lc.tif"),
                                  "--set",       kDefaultSet,     "--coefficient",    coefficient,
                                  "--out",       Out().string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunQuaro(args);
  }

  std::vector<std::string> ReportLines(const std::string& name) const { return Lines(ReadFile(OutFolder() / name)); }

  // Splits at CRLF only: a bare line feed stays inside its line, and text after the last CRLF is
  // dropped. "a\r\nb\r\nc" gives "a" and "b".
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
      lines.push_back(text.substr(start, end - start));
    return lines;
  }

  // The lines from the first one that starts with `first`, `count` of them.
  static std::vector<std::string> From(const std::vector<std::string>& lines, const std::string& first,
                                       std::size_t count) {
    auto at = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(first, 0) == 0; });
    // No such line gives an empty list, so a comparison with the expected lines fails and shows
    // them.
    if (at == lines.end()) return {};
    // Near the end of the text fewer than `count` lines come back; the explicit type lets the
    // unsigned count be compared with the signed distance.
    return std::vector<std::string>(at, at + std::min<std::ptrdiff_t>(count, lines.end() - at));
  }
};

TEST_F(ReportsTell, SkippedScenarioRowsAreMarkedWithTheirReasonInBothReportsAndTheRecord) {
  WritePolygons(root_ / "units.shp", 32618, "UID", AttributeType::Integer, {{Square(0, 0, 5), "1"}, {Square(5, 0, 5), "2"}});
  // Starts 1000 m east and 1000 m north of the grid's corner, while the units end 100 m east of
  // it: same projection, no shared land.
  WritePolygons(root_ / "far.shp", 32618, "NAME", AttributeType::Text,
                {{RectangleWkt(kWest + 1000, kNorth + 1000, kWest + 1100, kNorth + 1100), "away"}});
  // The coordinates are those of cells inside unit 1, but the layer is declared as EPSG:3857, so
  // its projection and not its numbers must be the reason for skipping it.
  WritePolygons(root_ / "mercator.shp", 3857, "NAME", AttributeType::Text, {{Square(0, 0, 3), "elsewhere"}});
  WritePolygons(root_ / "nothing.shp", 32618, "NAME", AttributeType::Text, {});
  // The one row that can be applied comes last, so the run has to go on past three skipped rows to
  // reach it.
  WritePolygons(root_ / "dev.shp", 32618, "NAME", AttributeType::Text, {{Square(1, 1, 2), "new"}});
  const std::string target = "Developed Medium Intensity";
  const QuaroResult r = RunOver("units.shp", "UID",
                                {"--yes", "--scenario", File("far.shp") + "=" + target, "--scenario",
                                 File("mercator.shp") + "=" + target, "--scenario", File("nothing.shp") + "=" + target,
                                 "--scenario", File("dev.shp") + "=" + target, "--layer-name", "Result"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The two streams are joined, so the notice may come on either.
  EXPECT_TRUE(Contains(r.out + r.err, "The Development Scenario (nothing) has no features.")) << r.out << r.err;

  // One heading and the four rows in the order of the command line; the applied row carries no
  // remark.
  EXPECT_EQ(From(ReportLines("Result.prm"), " Change Scenarios", 5),
            (std::vector<std::string>{
                " Change Scenarios",
                "  Changed land cover classes within far layer to Developed Medium Intensity (skipped: the layer does "
                "not overlap the Analysis Layer)",
                "  Changed land cover classes within mercator layer to Developed Medium Intensity (skipped: the layer "
                "is not in the same projection as the Analysis Layer)",
                "  Changed land cover classes within nothing layer to Developed Medium Intensity (skipped: the layer "
                "has no features)",
                "  Changed land cover classes within dev layer to Developed Medium Intensity"}));
  // Here the applied row comes first and the skipped ones follow under a heading of their own,
  // each with its reason. The eighth line, two blanks, is compared too: it shows that no further
  // row follows.
  EXPECT_EQ(
      From(ReportLines("Result.met"), "    The following change scenarios", 8),
      (std::vector<std::string>{
          "    The following change scenarios were applied in the calculation of the impervious surface area.",
          "      -changed land cover class within dev theme to Developed Medium Intensity.",
          "         These scenarios impacted the impervious surface area calculations by performing a virtual "
          "reclassification of the land cover grid as defined by each change scenario.",
          "    The following change scenarios were skipped and did not change the calculation of the impervious "
          "surface area.",
          "      -changed land cover class within far theme to Developed Medium Intensity: skipped, the layer does not "
          "overlap the Analysis Layer.",
          "      -changed land cover class within mercator theme to Developed Medium Intensity: skipped, the layer is "
          "not in the same projection as the Analysis Layer.",
          "      -changed land cover class within nothing theme to Developed Medium Intensity: skipped, the layer has "
          "no features.",
          "  "}));

  const nlohmann::json record = nlohmann::json::parse(ReadFile(OutFolder() / "Result.run.json"));
  const nlohmann::json& rows = record.at("request").at("scenarios");
  // The loop below indexes `expected` by row, so a different number of rows must stop the test
  // here.
  ASSERT_EQ(rows.size(), 4u);
  // In command line order. An applied row must still hold "skipped_because", as null: at() throws
  // on a missing key.
  const std::pair<bool, nlohmann::json> expected[] = {
      {false, "the layer does not overlap the Analysis Layer"},
      {false, "the layer is not in the same projection as the Analysis Layer"},
      {false, "the layer has no features"},
      {true, nullptr}};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].at("applied"), expected[i].first) << i;
    EXPECT_EQ(rows[i].at("skipped_because"), expected[i].second) << i;
  }
  // The applied one did its work: 4 of unit 1's 25 cells are class 23 now
  // (65 % of 0.04 ha), the other 21 Developed Open Space (10 % of 0.21 ha).
  const auto units = ReadResults(Out().string());
  ASSERT_TRUE(units.at("1").pctIS);
  // (4 x 65 + 21 x 10) / 25 = 470 / 25 = 18.8 %. A skipped row applied by mistake to further cells
  // of the unit would raise it.
  EXPECT_EQ(*units.at("1").pctIS, 18.8);
}

// A GeoPackage holds an empty key beside a NULL one: neither is a unit,
// and neither takes the other's cells.
TEST_F(ReportsTell, FeaturesWithoutAreaOrKeyAreNamedInANoticeAndInTheRecordAndGetNoFigures) {
  // The three corners of "flat" share one northing, so it has a geometry but no area. GeoPackage
  // feature numbers start at 1, so the features with the empty and the NULL key, written third and
  // fourth, are FID 3 and 4.
  WritePolygons(root_ / "units.gpkg", 32618, "NAME", AttributeType::Text,
                {{Square(0, 0, 5), "A"},
                 {PolygonWkt({{kWest, kNorth - 60}, {kWest + 30, kNorth - 60}, {kWest + 90, kNorth - 60}}), "flat"},
                 {Square(5, 0, 5), ""},
                 {Square(0, 5, 5), std::nullopt}});
  const fs::path classes = OutFolder() / "classes.csv";
  const QuaroResult r =
      RunOver("units.gpkg", "NAME", {"--layer-name", "Result", "--class-table", classes.string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string told = r.out + r.err;
  EXPECT_TRUE(Contains(told, "1 feature of units has no area and takes no part in the analysis (NAME flat).")) << told;
  EXPECT_TRUE(Contains(told,
                       "2 features of units have an empty or NULL NAME: they belong to no unit and get no figures "
                       "(FID 3, 4)."))
      << told;

  const nlohmann::json record = nlohmann::json::parse(ReadFile(OutFolder() / "Result.run.json"));
  // Each feature is counted for its own reason: "flat" under area and not under geometry, the
  // empty and the NULL key together under key.
  EXPECT_EQ(record.at("counts").at("features_without_area"), 1);
  EXPECT_EQ(record.at("counts").at("features_without_key"), 2);
  EXPECT_EQ(record.at("counts").at("features_without_geometry"), 0);
  EXPECT_EQ(record.at("features_named").at("without_area"), nlohmann::json::array({"NAME flat"}));
  EXPECT_EQ(record.at("features_named").at("without_key"), nlohmann::json::array({"FID 3", "FID 4"}));

  // A keeps its 25 cells of class 21; the features without key have no
  // figures, and no rows in the class table.
  const auto units = ReadResults(Out().string(), "NAME");
  // The figures are optional: this check must stop the test before the next line reads a value
  // that isn't there. 25 cells of 100 m2 are 0.25 ha.
  ASSERT_TRUE(units.at("A").totHects);
  EXPECT_NEAR(*units.at("A").totHects, 0.25, 1e-9);
  for (const auto& [key, unit] : units) {
    if (key == "A") continue;
    SCOPED_TRACE(key);
    EXPECT_FALSE(unit.totHects);
    EXPECT_FALSE(unit.pctIS);
    EXPECT_NE(unit.complete, "Y");
  }
  // The squares without a key cover 25 cells each, of class 41 and of class 21, so rows for them
  // would raise the line count above 2.
  const std::string table = ReadFile(classes);
  EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 2) << table;  // the header and A's one class
}

TEST_F(ReportsTell, EmptyLayersAndAnEmptySelectionAreToldSo) {
  // The only key is 1, so the selection UID = 7 below is valid but matches nothing.
  WritePolygons(root_ / "units.shp", 32618, "UID", AttributeType::Integer, {{Square(0, 0, 5), "1"}});
  // It has the same key field as units.shp, so the lack of features is what sets it apart.
  WritePolygons(root_ / "empty.shp", 32618, "UID", AttributeType::Integer, {});
  // The field named by --density-field exists, which leaves the missing polygons as the reason to
  // stop.
  WritePolygons(root_ / "density.shp", 32618, "DENS", AttributeType::Real, {});
  struct Case {
    std::string what, units, coefficient;
    std::vector<std::string> extra;
    std::string message;
  } cases[] = {
      {"empty analysis layer", "empty.shp", "Medium", {},
       "The Analysis Layer (empty) has no features: there is nothing to analyse."},
      {"empty --where", "units.shp", "Medium", {"--where", "UID = 7"},
       "No analysis feature matches --where UID = 7; nothing to analyse."},
      {"empty density layer", "units.shp", "Calculate",
       {"--density", File("density.shp"), "--density-field", "DENS", "--high", "1000", "--low", "200"},
       "The Population Density Layer (density) has no features: no unit can get its coefficient from it."},
  };
  // The cases share one folder and one output path. Each must stop without an output, so a file
  // found after a case would be that case's own, as long as the earlier ones passed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QuaroResult result = RunOver(c.units, "UID", c.extra, c.coefficient);
    EXPECT_TRUE(Contains(result.out + result.err, c.message)) << result.out << result.err;
    ExpectStoppedCleanly(result);
    EXPECT_FALSE(fs::exists(Out()));
  }
}

}  // namespace
}  // namespace quaro::test
