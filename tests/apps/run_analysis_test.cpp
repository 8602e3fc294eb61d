// Black-box tests of `quaro run` on generated fixtures, checked against an
// independent computation (run_oracle.py: gdal_rasterize and plain counts).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>

#include "run_analysis_fixture.h"
#include "run_quaro.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"

namespace quaro::test {
namespace {

namespace fs = std::filesystem;

// Per unit key, the land area and percent impervious of an output, as
// ogrinfo prints its features; units without figures are left out.
std::map<std::string, std::pair<double, double>> UnitFigures(const fs::path& shapefile, const fs::path& log) {
  // Reads the text that ogrinfo prints, one "name (type) = value" line per field. It looks for UID
  // and TotHects only, so it yields nothing for an output in feet or one keyed by another field.
  const auto [status, text] = Shell("ogrinfo -al -q " + Quoted(shapefile.string()), log);
  EXPECT_EQ(status, 0) << text;
  std::map<std::string, std::pair<double, double>> figures;
  std::string key;
  // Gives what follows the equals sign: "  pctIS (Real) = 58.80" becomes "58.80".
  auto valueOf = [](const std::string& line) { return line.substr(line.find(" = ") + 3); };
  // A feature's key must be printed before its figures, since key is carried from line to line.
  // Only an area that isn't null creates an entry, and the percentage is taken only where one
  // exists, so a unit outside the grid is absent from the map and not present with zeros.
  for (const std::string& line : Lines(text)) {
    if (line.rfind("  UID (", 0) == 0) key = valueOf(line);
    if (line.rfind("  TotHects (", 0) == 0 && valueOf(line) != "(null)") figures[key].first = std::stod(valueOf(line));
    if (line.rfind("  pctIS (", 0) == 0 && figures.count(key)) figures[key].second = std::stod(valueOf(line));
  }
  return figures;
}

// The "Attribute_Label" values of a metadata report, in order.
std::vector<std::string> AttributeLabels(const std::string& met) {
  // The indentation is part of the match, so a label at another depth of the report isn't counted.
  const std::string label = "      Attribute_Label: ";
  std::vector<std::string> labels;
  for (const std::string& line : Lines(met))
    if (line.rfind(label, 0) == 0) labels.push_back(line.substr(label.size()));
  return labels;
}


TEST_F(RunAnalysis, EveryFieldMatchesAnIndependentCountForIntegerAndTextKeysInMetersAndFeet) {
  struct Case {
    std::string field, units, coefficient;
  };
  // Between them the four cases cover both key types, both units and all three fixed coefficient
  // options, without running every combination.
  for (const Case& c : {Case{"UID", "Meters", "Medium"}, Case{"UNAME", "Meters", "High"},
                        Case{"UID", "Feet", "Low"}, Case{"UNAME", "Feet", "Medium"}}) {
    SCOPED_TRACE(c.field + " " + c.units + " " + c.coefficient);
    ProcessResult r = Run(c.field + c.units + ".shp", {}, c.field, c.units, c.coefficient);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // --quiet keeps notices back: only the output's path is printed.
    EXPECT_FALSE(Contains(r.err, "NODATA Cells!")) << r.err;
    // Standard output has to be exactly one line, so that a script can take it as the path of the
    // result.
    EXPECT_EQ(Lines(r.out), std::vector<std::string>{out_.string()});
    ExpectMatchesOracle("--field " + c.field + " --units " + c.units + " --option " + c.coefficient);
    // The labels are the names the shapefile stores (those the oracle read).
    const bool feet = c.units == "Feet";
    EXPECT_EQ(AttributeLabels(ReadFile(fs::path(out_).replace_extension(".met"))),
              (std::vector<std::string>{c.field, feet ? "TotAcres" : "TotHects", feet ? "TotISAcr" : "TotISHec",
                                        "pctIS", "Complete"}));
    ExpectTempEmpty();
  }
}

// --keep-temp leaves the intermediate data for inspection: the area table,
// kept in memory during the run, as a dBASE table with a row per unit that
// has figures; the output is what the oracle computes all the same. The
// next run empties "temp" again.
TEST_F(RunAnalysis, KeepTempLeavesTheAreaTableForInspection) {
  // The suite shares one installation, so the table left by this test would upset a later
  // ExpectTempEmpty. The second run below also serves to clear it.
  ProcessResult r = Run("kept.shp", {"--keep-temp"}, "UID", "Meters", "High");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ExpectMatchesOracle("--field UID --units Meters --option High");
  const fs::path table = Install() / "temp" / "areaTemp.dbf";
  ASSERT_TRUE(fs::exists(table));
  const auto [status, text] = Shell("ogrinfo -so -al " + Quoted(table.string()), Root() / "kept.log");
  ASSERT_EQ(status, 0) << text;
  // The expected row count comes from the output itself: units with a null area have no row in the
  // table.
  const std::size_t units = UnitFigures(out_, Root() / "figures.log").size();
  EXPECT_TRUE(Contains(text, "Feature Count: " + std::to_string(units))) << text;
  // The key is kept as text of width 18 in this table, although UID is an integer field in the
  // output.
  EXPECT_TRUE(Contains(text, "UID: String (18.0)")) << text;

  ASSERT_EQ(Run("after_kept.shp", {}).exitCode, 0);
  ExpectTempEmpty();
}

TEST_F(RunAnalysis, WhereSelectsTheUnitsThatTakePart) {
  ProcessResult r = Run("selected.shp", {"--where", "GRP = 'sel'"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The oracle is told the keys that GRP = 'sel' should pick, so it checks the selection as well
  // as the figures.
  ExpectMatchesOracle("--selected 1,2,7");

  // A clause that is valid but selects nothing fails the run with 1 and leaves no output. One that
  // names an unknown field is a refused option and gives 2.
  ProcessResult none = Run("none.shp", {"--where", "GRP = 'nothing'"});
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_FALSE(fs::exists(out_));
  ProcessResult bad = Run("bad.shp", {"--where", "NOSUCHFIELD = 1"});
  EXPECT_EQ(bad.exitCode, 2) << bad.err;
  EXPECT_TRUE(Contains(bad.err, "--where")) << bad.err;
}

TEST_F(RunAnalysis, JoinedLayerIsCopiedAndItsSelectionCarriedUnitByUnit) {
  // Units 3 and 4 share the basin "south": selecting unit 3 carries unit 4.
  ProcessResult r = Run("joined.shp", {"--join", Fixture("basins.dbf") + ":UNIT=UID", "--where", "UID = 3"}, "BASIN");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // BASIN comes from the joined table and not from the layer, and the output stores the key under
  // the name analyfld. The oracle has to be told both names.
  ExpectMatchesOracle("--field BASIN --output-field analyfld --selected 3,4");
  ExpectTempEmpty();

  // The same join without a selection: every unit takes part, so the oracle gets no list of keys.
  ProcessResult all = Run("joined_all.shp", {"--join", Fixture("basins.dbf") + ":UNIT=UID"}, "BASIN");
  ASSERT_EQ(all.exitCode, 0) << all.err;
  ExpectMatchesOracle("--field BASIN --output-field analyfld");
  // The report names the field as the output stores it, analyfld, and not as the user gave it.
  const std::string prm = ReadFile(out_.parent_path() / "joined_all.prm");
  EXPECT_TRUE(Contains(prm, "  Analysis Field: analyfld\r\n")) << prm;
}

TEST_F(RunAnalysis, DensityPiecesTakeTheirOwnCoefficientAndSumBackToUnits) {
  // The notice about the units left out is suppressed by --quiet, which Run passes unless this is
  // false. The test framework makes a new fixture object for each test, so other tests aren't
  // affected.
  quiet_ = false;
  ProcessResult r = Run("density.shp", {"--density", Fixture("dens.shp"), "--density-field", "DENS", "--high", "1000",
                                        "--low", "200"},
                        "UID", "Meters", "Calculate");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Unit 5 lies outside every density polygon and so outside the output;
  // the user is told which unit that is.
  ExpectMatchesOracle("--option Calculate --selected 1,2,3,4,6,7");
  // The whole text is compared to pin the singular wording for one unit, the names of both layers
  // and the key in the list.
  EXPECT_TRUE(Contains(r.err, "Units Outside the Population Density Layer\n"
                              "1 unit of the Analysis Layer (units) lies outside every polygon of the Population "
                              "Density Layer (dens) and is left out of the output:\n  5\n"))
      << r.err;
  ExpectTempEmpty();
}

TEST_F(RunAnalysis, ScenariosMoveTheirAreaToTheTargetClass) {
  struct Case {
    std::string name, scenario, oracle;
  };
  // The target class may be given by name or by value: Low Intensity is 22 and Open Space 21 in
  // the set "Test". The oracle takes values only. The last case uses the analysis layer itself as
  // the scenario.
  for (const Case& c : {Case{"dev22.shp", Fixture("dev.shp") + "=Low Intensity", "dev=22"},
                        Case{"dev23.shp", Fixture("dev.shp") + "=23", "dev=23"},
                        Case{"same.shp", Fixture("units.shp") + "=Open Space", "units=21"}}) {
    SCOPED_TRACE(c.name);
    ProcessResult r = Run(c.name, {"--scenario", c.scenario});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ExpectMatchesOracle("--scenario " + c.oracle);
    ExpectTempEmpty();
  }
}

TEST_F(RunAnalysis, OverlappingScenariosGiveEachCellToTheLaterOne) {
  // The run without scenarios gives the land area of each unit, against which each case below is
  // compared.
  ProcessResult plain = Run("plain.shp", {});
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  const auto before = UnitFigures(out_, Root() / "plain.log");
  ASSERT_EQ(before.size(), 6u);  // unit 5 lies outside the grid

  struct Case {
    std::string name;
    std::vector<std::string> rows;  // layer=class value, in row order
    std::string oracle;
  };
  // The row order is the point of these cases: where two layers overlap, the later row's class
  // must win. The oracle gets the rows that should have an effect, so for the repeated and the
  // covered case it gets fewer than the program does.
  for (const Case& c : {
           Case{"later_wins.shp", {"dev=23", "devb=11"}, "--scenario dev=23 --scenario devb=11"},
           // devb's cells on its borders: dev keeps those on the west one.
           Case{"earlier_wins_nothing.shp", {"devb=23", "dev=11"}, "--scenario devb=23 --scenario dev=11"},
           Case{"three.shp", {"devc=23", "devb=11", "devd=22"},
                "--scenario devc=23 --scenario devb=11 --scenario devd=22"},
           // A row given twice is applied once.
           Case{"repeated.shp", {"dev=23", "dev=23"}, "--scenario dev=23"},
           // devc covers dev whole: dev changes nothing.
           Case{"covered.shp", {"dev=23", "devc=22"}, "--scenario devc=22"},
           Case{"apart.shp", {"dev=23", "devd=22"}, "--scenario dev=23 --scenario devd=22"},
       }) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> extra;
    for (const std::string& row : c.rows) {
      const std::size_t sign = row.find('=');
      // The second substr keeps the equals sign, so "dev=23" becomes the path of dev.shp followed
      // by "=23".
      extra.insert(extra.end(), {"--scenario", Fixture(row.substr(0, sign) + ".shp") + row.substr(sign)});
    }
    ProcessResult r = Run(c.name, extra);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ExpectMatchesOracle(c.oracle);
    ExpectTempEmpty();
    const auto after = UnitFigures(out_, Root() / (c.name + ".log"));
    // Asserted before the loop, because before.at throws for a unit the plain run doesn't have.
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [unit, figures] : after) {
      // Scenarios change what the land is, never how much of it there is.
      EXPECT_NEAR(figures.first, before.at(unit).first, 1e-9) << "unit " << unit;
      // Area moved twice, or taken from a class that no longer has it, could push the percentage
      // out of this range even where the total area still agrees.
      EXPECT_GE(figures.second, 0) << "unit " << unit;
      EXPECT_LE(figures.second, 100) << "unit " << unit;
    }
  }
}

TEST_F(RunAnalysis, ScenarioOfTheWholeAnalysisLayerYieldsToALaterOneAndAnEarlierOneToIt) {
  // In the set "Tens" class 23 is 70 % impervious and class 11 not at all;
  // unit 1 holds 100 cells, dev 16 of them.
  ProcessResult whole =
      Run("whole_then_dev.shp", {"--scenario", Fixture("units.shp") + "=23", "--scenario", Fixture("dev.shp") + "=11"},
          "UID", "Meters", "Medium", "Tens");
  // The oracle needs the coefficient file named here, as the run uses the set "Tens" and not
  // "Test".
  ASSERT_EQ(whole.exitCode, 0) << whole.err;
  ExpectMatchesOracle("--coefficients " + Quoted(Fixture("coef_tens.csv")) +
                      " --scenario units=23 --scenario dev=11");
  const auto wholeFirst = UnitFigures(out_, Root() / "whole_then_dev.log");
  EXPECT_EQ(wholeFirst.size(), 6u);
  for (const auto& [unit, figures] : wholeFirst) {
    // The later dev scenario takes 16 of the 100 cells of unit 1 to class 11, so 84 cells stay at
    // 70 %: 84 * 70 / 100 = 58.8. The other units keep class 23 throughout.
    EXPECT_NEAR(figures.second, unit == "1" ? 58.8 : 70, 1e-9) << "unit " << unit;
  }

  ProcessResult dev =
      Run("dev_then_whole.shp", {"--scenario", Fixture("dev.shp") + "=11", "--scenario", Fixture("units.shp") + "=23"},
          "UID", "Meters", "Medium", "Tens");
  ASSERT_EQ(dev.exitCode, 0) << dev.err;
  const auto devFirst = UnitFigures(out_, Root() / "dev_then_whole.log");
  EXPECT_EQ(devFirst.size(), 6u);
  // In this order the layer of all units comes last and covers dev as well, so unit 1 is at 70 %
  // like the others.
  for (const auto& [unit, figures] : devFirst) EXPECT_NEAR(figures.second, 70, 1e-9) << "unit " << unit;
  ExpectTempEmpty();
}

TEST_F(RunAnalysis, OverlappingScenariosInADensityRunGiveEachFragmentTheLaterClass) {
  // devc and devd overlap across the border of two density bands.
  ProcessResult r = Run("density_scenarios.shp",
                        {"--density", Fixture("dens.shp"), "--density-field", "DENS", "--high", "1000", "--low", "200",
                         "--scenario", Fixture("devc.shp") + "=22", "--scenario", Fixture("devd.shp") + "=11"},
                        "UID", "Meters", "Calculate");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Unit 5 is missing from the keys because it lies outside the density layer, as in the density
  // test without scenarios.
  ExpectMatchesOracle("--option Calculate --selected 1,2,3,4,6,7 --scenario devc=22 --scenario devd=11");
  ExpectTempEmpty();

  // A target class the grid doesn't hold is new to every piece; those the
  // scenario misses have no area of it.
  r = Run("density_new_class.shp",
          {"--density", Fixture("dens.shp"), "--density-field", "DENS", "--high", "1000", "--low", "200",
           "--scenario", Fixture("dev.shp") + "=23"},
          "UID", "Meters", "Calculate");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ExpectMatchesOracle("--option Calculate --selected 1,2,3,4,6,7 --scenario dev=23");
}

TEST_F(RunAnalysis, MissingCoefficientStopsTheRunWithoutOutput) {
  // This set was imported from a file of its own in the suite's set-up. The gap shows only once
  // the run meets class 82 in the land cover, so it is a failure with 1 and not a refused option.
  ProcessResult r = Run("no82.shp", {}, "UID", "Meters", "Medium", "Test without 82");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(Contains(r.err, "Invalid Coefficient")) << r.err;
  EXPECT_TRUE(Contains(r.err, "for the land cover class 82!")) << r.err;
  EXPECT_FALSE(fs::exists(out_));
  ExpectTempEmpty();

  // A class value is accepted on the command line even if the set lacks it, and the run then stops
  // for want of a coefficient. An unknown class name is refused at once with 2, as the test of
  // usage errors shows.
  ProcessResult scenario = Run("dev99.shp", {"--scenario", Fixture("dev.shp") + "=99"});
  EXPECT_EQ(scenario.exitCode, 1);
  EXPECT_TRUE(Contains(scenario.err, "for the land cover class 99!")) << scenario.err;
  ExpectTempEmpty();
}

TEST_F(RunAnalysis, ProjectionMismatchOfAScenarioIsAskedAndAnsweredBothWays) {
  // Nobody answers the question here, and without --yes the run stops with 1 before any output is
  // written.
  ProcessResult refused = Run("mismatch_cancel.shp", {"--scenario", Fixture("devll.shp") + "=22"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_TRUE(Contains(refused.err, "are not in the same projection")) << refused.err;
  EXPECT_FALSE(fs::exists(out_));

  // --yes agrees to go on, but the scenario in the other projection then has no effect on the
  // figures. That is why the oracle below is given no scenario.
  ProcessResult agreed = Run("mismatch_ok.shp", {"--scenario", Fixture("devll.shp") + "=22", "--yes"});
  ASSERT_EQ(agreed.exitCode, 0) << agreed.err;
  // Without the scenario: the plain run's numbers.
  ExpectMatchesOracle("");
  ExpectTempEmpty();
}

TEST_F(RunAnalysis, OutputFieldsHaveTheSchemaWidthsAndTheStyleHasThreeClasses) {
  ProcessResult r = Run("schema.shp", {});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto [status, info] =
      Shell("ogrinfo -so " + Quoted(out_.string()) + " schema", Root() / "ogrinfo.log");
  ASSERT_EQ(status, 0) << info;
  // Width and decimals are pinned as ogrinfo reports them: 18.6 for the two areas and 10.2 for the
  // percentage.
  for (const char* field : {"UID: Integer (6.0)", "TotHects: Real (18.6)", "TotISHec: Real (18.6)",
                            "pctIS: Real (10.2)", "Complete: String"}) {
    EXPECT_TRUE(Contains(info, field)) << field << "\n" << info;
  }
  EXPECT_TRUE(fs::exists(fs::path(out_).replace_extension(".prj")));
  EXPECT_TRUE(fs::exists(out_.parent_path() / "schema.lyr"));
  // The small Python program parses the style file and prints two counts, the rules with a filter
  // of their own and those marked ELSE. An exit status of 0 therefore also shows that the file is
  // well-formed XML.
  const auto [valid, classes] = Shell(std::string(kPython) +
                                          " -c \"import sys, xml.etree.ElementTree as E; "
                                          "r = [x.get('filter') for x in "
                                          "E.parse(sys.argv[1]).findall('.//rules/rule')]; "
                                          "print(len(r) - r.count('ELSE'), r.count('ELSE'))\" " +
                                          Quoted(fs::path(out_).replace_extension(".qml").string()),
                                      Root() / "qml.log");
  EXPECT_EQ(valid, 0) << classes;
  // The three classes, and the rule for units without a class.
  EXPECT_EQ(classes, "3 1\n");
}

TEST_F(RunAnalysis, ReportsFollowTheRunLineForLine) {
  ProcessResult r = Run("reports.shp", {"--scenario", Fixture("dev.shp") + "=Low Intensity", "--layer-name", "Result"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Named after the shapefile, not the layer.
  EXPECT_FALSE(fs::exists(out_.parent_path() / "Result.prm"));
  std::vector<std::string> prm = Lines(ReadFile(out_.parent_path() / "reports.prm"));
  // The report from its second line on. The first line is checked only by how it starts, so it
  // isn't in this list.
  std::vector<std::string> expected = {
      "",
      "  Output Layer Name: Result",
      "",
      "  Land Cover Layer: lc",
      "  Land Cover Grid Units: Meters",
      "",
      "  Analysis Layer: units",
      "  Analysis Field: UID",
      "",
      "  Coefficient Option",
      "  Medium population coefficient applied to all analysis",
      "",
      "  Coefficients:(Value,ClassName,High,Medium,Low)",
      "      11,Water,0,0,0",
      "      21,Open Space,30,20,10",
      "      22,Low Intensity,60,45.5,25",
      "      23,Medium Intensity,80,65,50",
      "      41,Forest,1,0.5,0.25",
      "      82,Crops,2,1,0.5",
      "",
      " Change Scenarios",
      "  Changed land cover classes within dev layer to Low Intensity"};
  // Has to be an assertion, since the loop below indexes prm by the length of expected. The extra
  // one is the first line.
  ASSERT_EQ(prm.size(), expected.size() + 1);
  EXPECT_EQ(prm[0].rfind("Quarolin run: ", 0), 0u) << prm[0];
  // expected[0] is the report's second line, so the message adds 2 to give the line number as an
  // editor shows it.
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(prm[i + 1], expected[i]) << "line " << i + 2;

  const std::string met = ReadFile(out_.parent_path() / "reports.met");
  std::vector<std::string> lines = Lines(met);
  // Each section heading must be a whole line without indentation and appear exactly once; a
  // heading repeated or nested fails.
  for (const char* head : {"Identification_Information:", "Data_Quality_Information:",
                           "Spatial_Data_Organization_Information:", "Spatial_Reference_Information:",
                           "Entity_and_Attribute_Information:", "Metadata_Reference_Information:"}) {
    EXPECT_EQ(std::count(lines.begin(), lines.end(), head), 1) << head;
  }
  int attributes = 0;
  int enumerated = 0;
  for (const std::string& line : lines) {
    if (line == "    Attribute:") ++attributes;
    if (line.rfind("          Enumerated_Domain_Value: ", 0) == 0) ++enumerated;
  }
  EXPECT_EQ(attributes, 5);       // key, two areas, percent, completeness
  EXPECT_EQ(AttributeLabels(met), (std::vector<std::string>{"UID", "TotHects", "TotISHec", "pctIS", "Complete"}));
  EXPECT_EQ(enumerated, 7 + 2);   // one per unit, then Y and N
  // Searched in the raw text and not in the split lines, because Lines drops the carriage returns
  // that are checked here.
  EXPECT_TRUE(Contains(met, "      -changed land cover class within dev theme to Low Intensity.\r\n"));
  EXPECT_TRUE(Contains(met, "    Planar:\r\n"));
  EXPECT_EQ(lines.back(), "  Metadata_Security_Handling_Description: None.");
}

TEST_F(RunAnalysis, UsageErrorsNameTheOptionAndExitWithTwo) {
  struct Case {
    std::vector<std::string> extra;
    std::string coefficient, message;
  };
  // Each message must name the option or the value at fault. The second case is an option that
  // exists but doesn't go with the chosen coefficient, and the two --threads cases lie below and
  // above the accepted range.
  for (const Case& c : {Case{{}, "Calculate", "--density"},
                        Case{{"--high", "5"}, "Medium", "--coefficient Calculate only"},
                        Case{{"--scenario", "nosign"}, "Medium", "--scenario"},
                        Case{{"--scenario", Fixture("dev.shp") + "=No Such Class"}, "Medium", "No Such Class"},
                        Case{{"--join", "table"}, "Medium", "--join"},
                        Case{{"--threads", "0"}, "Medium", "--threads"},
                        Case{{"--threads", "5000"}, "Medium", "--threads"},
                        Case{{"--density", Fixture("dens.shp"), "--density-field", "NOPE", "--high", "1", "--low", "0"},
                             "Calculate", "--density-field NOPE"}}) {
    ProcessResult r = Run("usage.shp", c.extra, "UID", "Meters", c.coefficient);
    EXPECT_EQ(r.exitCode, 2) << c.message << "\n" << r.err;
    EXPECT_TRUE(Contains(r.err, c.message)) << r.err;
  }
  ProcessResult noField = Run("usage.shp", {}, "NOPE");
  EXPECT_EQ(noField.exitCode, 2);
  // The message lists the fields the layer does have, so a mistyped name can be put right without
  // opening the data.
  EXPECT_TRUE(Contains(noField.err, "--field NOPE: no such field in units (its fields: UID, UNAME, GRP)")) << noField.err;
  ProcessResult noSet = Run("usage.shp", {}, "UID", "Meters", "Medium", "No such set");
  EXPECT_EQ(noSet.exitCode, 2);
  EXPECT_TRUE(Contains(noSet.err, "--set")) << noSet.err;
  ProcessResult help = RunQuaro({"run", "--help"});
  EXPECT_EQ(help.exitCode, 0);
  // A new option doesn't fail this by itself; it has to be added to the list to be covered.
  for (const char* option : {"--analysis", "--field", "--landcover", "--units", "--set", "--coefficient", "--density",
                             "--density-field", "--high", "--low", "--scenario", "--where", "--join", "--out",
                             "--layer-name", "--yes", "--install-dir", "--quiet", "--keep-temp", "--class-table",
                             "--nodata-area", "--range", "Example"}) {
    EXPECT_TRUE(Contains(help.out, option)) << option;
  }
}

// The example of `quaro run --help` as a user would paste it: its lines
// joined at their "\", the words split as a shell does with double quotes.
std::vector<std::string> HelpExampleWords(const std::string& help) {
  const auto start = help.find("Example, on the sample data");
  // Without the heading there are no words, and the caller's check of their number fails instead
  // of the search running on from a bad position.
  if (start == std::string::npos) return {};
  std::string command;
  // Skips the rest of the heading's line and starts with the line after it.
  std::istringstream lines(help.substr(help.find('\n', start) + 1));
  for (std::string line; std::getline(lines, line);) {
    const bool continued = !line.empty() && line.back() == '\\';
    // The backslash is dropped and a space added to each line. The space keeps the last word of
    // one line apart from the first of the next, and after the last line it is what makes the loop
    // below store the final word.
    command += (continued ? line.substr(0, line.size() - 1) : line) + " ";
    // The first line that doesn't end in a backslash is the command's last; the help text after it
    // is not read.
    if (!continued) break;
  }
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, inWord = false;
  for (char c : command) {
    if (c == '"') {
      quoted = !quoted;
      // An opening quote starts a word even if nothing follows, so "" gives an empty word as it
      // does in a shell.
      inWord = true;
    } else if (c == ' ' && !quoted) {
      // Several spaces in a row, such as the indentation of continued lines, give no empty words
      // because inWord is false between them.
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  return words;
}

TEST_F(RunAnalysis, AnyThreadCountGivesTheSameResult) {
  std::string first;
  for (const char* threads : {"1", "3", "16"}) {
    SCOPED_TRACE(threads);
    ProcessResult r = Run(std::string("threads") + threads + ".shp", {"--threads", threads});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The table holds the figures of the units. It is compared as a whole file, so a difference in
    // the last digit or in the order of the rows fails the test too.
    const std::string table = ReadFile(fs::path(out_).replace_extension(".dbf"));
    if (first.empty()) first = table;
    EXPECT_EQ(table, first);
  }
  // Checks the output of the run with 16 threads. As the three tables are equal, its verdict on
  // the figures holds for the other two.
  ExpectMatchesOracle("--field UID --units Meters --option Medium");
}

TEST_F(RunAnalysis, TheHelpExampleRunsOnTheSampleData) {
  std::vector<std::string> words = HelpExampleWords(RunQuaro({"run", "--help"}).out);
  ASSERT_GE(words.size(), 3u);
  ASSERT_EQ(words[0], "quaro");
  // The program's name goes, since RunQuaro takes the arguments only.
  words.erase(words.begin());
  // Only where it writes changes: the output and the installation.
  out_ = Root() / "out" / "help_example.shp";
  fs::create_directories(out_.parent_path());
  // Stops one short of the end because the value after --out is replaced. This test doesn't go
  // through Run, so out_ has to be set by hand above.
  for (std::size_t i = 0; i + 1 < words.size(); ++i)
    if (words[i] == "--out") words[i + 1] = out_.string();
  words.insert(words.end(), {"--install-dir", Install().string(), "--quiet", "--yes"});
  const ProcessResult r = RunQuaro(words, SourceDir().string());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Lines(r.out), std::vector<std::string>{out_.string()});
  EXPECT_TRUE(fs::exists(out_));
}

// --cells fraction against the oracle's OGR intersections of each cell's
// square with the units, their density bands and the scenarios' pieces
// (a later row's polygons cut from an earlier row's). A unit's land area is
// the same with and without scenarios; the diagonal unit 7 gets its true
// area (a triangle of legs 98 m, less its one no-data cell of 100 m2) where
// the centre rule gives 54 cells; unit 3 only borders its no-data cells.
TEST_F(RunAnalysis, FractionsOfCellsMatchClippedCellSquaresWithScenariosAndDensity) {
  // The plain run in fractions is the base for the whole test: before is used again at the end for
  // the runs with scenarios.
  ProcessResult plain = Run("fraction_plain.shp", {"--cells", "fraction"}, "UID", "Meters", "Medium", "Tens");
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  const std::string tens = " --coefficients " + Quoted(Fixture("coef_tens.csv"));
  ExpectMatchesOracle("--cells fraction" + tens);
  const auto before = UnitFigures(out_, Root() / "fraction_plain.log");
  ASSERT_EQ(before.count("7"), 1u);
  // The triangle is 98 * 98 / 2 = 4802 m2, less 100 m2 gives 4702 m2, or 0.4702 hectares. The
  // centre rule's 54 cells would give 0.54. The tolerance of 5e-6 hectares is 0.05 m2.
  EXPECT_NEAR(before.at("7").first, (98.0 * 98.0 / 2 - 100) / 10000, 5e-6);
  const auto [status, text] = Shell("ogrinfo -al -q -where UID=3 " + Quoted(out_.string()), Root() / "unit3.log");
  // A unit that only touches no-data cells along its border has no part of them inside, so it must
  // still count as complete.
  EXPECT_TRUE(Contains(text, "Complete (String) = Y")) << text;
  // The line ends on both sides make this match a complete line of the report.
  const std::string cellsLine = "\r\n  Cells: fraction (each cell counts with the exact part of it inside the unit)\r\n";
  EXPECT_TRUE(Contains(ReadFile(fs::path(out_).replace_extension(".prm")), cellsLine));
  ProcessResult centre = Run("centre_plain.shp", {"--cells", "centre"}, "UID", "Meters", "Medium", "Tens");
  ASSERT_EQ(centre.exitCode, 0) << centre.err;
  // The report mentions the rule only when cells are split, so a run by centres has no such line
  // even though the option was given.
  EXPECT_FALSE(Contains(ReadFile(fs::path(out_).replace_extension(".prm")), "Cells:"));
  // The no-data area and the class table take the same parts of cells; the
  // run record names the rule and reruns with it.
  const fs::path table = Root() / "out" / "fraction_outputs.csv";
  ProcessResult outputs = Run("fraction_outputs.shp",
                              {"--cells", "fraction", "--nodata-area", "--class-table", table.string(), "--scenario",
                               Fixture("devc.shp") + "=23", "--scenario", Fixture("devb.shp") + "=11"},
                              "UID", "Meters", "Medium", "Tens");
  ASSERT_EQ(outputs.exitCode, 0) << outputs.err;
  ExpectMatchesOracle("--cells fraction" + tens + " --nodata-area --class-table " + Quoted(table.string()) +
                      " --scenario devc=23 --scenario devb=11");
  const std::string record = ReadFile(fs::path(out_).replace_extension(".run.json"));
  EXPECT_TRUE(Contains(record, "\"cells\": \"fraction\"")) << record;
  // Accepts the recorded arguments either one to a line or side by side, as the layout of the JSON
  // array isn't what matters here.
  EXPECT_TRUE(Contains(record, "\"--cells\",\n    \"fraction\"") || Contains(record, "\"--cells\", \"fraction\""))
      << record;
  ProcessResult refused = Run("refused.shp", {"--cells", "exact"});
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_TRUE(Contains(refused.err, "--cells")) << refused.err;

  struct Case {
    std::string name;
    std::vector<std::string> rows;  // layer=class value, in row order
    std::string coefficient;
    std::string oracle;
  };
  // In turn: three layers that overlap in part, a later layer that covers an earlier one, a
  // scenario of the whole analysis layer under a smaller one, and a density run, where each piece
  // of a cell also has to fall into its band.
  for (const Case& c : {
           Case{"fraction_three.shp", {"devc=23", "devb=11", "devd=22"}, "Medium",
                "--scenario devc=23 --scenario devb=11 --scenario devd=22"},
           Case{"fraction_covered.shp", {"dev=23", "devb=22", "devc=21"}, "Medium",
                "--scenario dev=23 --scenario devb=22 --scenario devc=21"},
           Case{"fraction_whole.shp", {"units=23", "devb=11"}, "Medium", "--scenario units=23 --scenario devb=11"},
           Case{"fraction_density.shp", {"devc=22", "devb=23", "devd=11"}, "Calculate",
                "--option Calculate --selected 1,2,3,4,6,7 --scenario devc=22 --scenario devb=23 --scenario devd=11"},
       }) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> extra = {"--cells", "fraction"};
    for (const std::string& row : c.rows) {
      const std::size_t sign = row.find('=');
      extra.insert(extra.end(), {"--scenario", Fixture(row.substr(0, sign) + ".shp") + row.substr(sign)});
    }
    // Calculate is refused without a density layer, and --high goes with Calculate only, so these
    // options are added for that case alone.
    if (c.coefficient == "Calculate")
      extra.insert(extra.end(), {"--density", Fixture("dens.shp"), "--density-field", "DENS", "--high", "1000",
                                 "--low", "200"});
    ProcessResult r = Run(c.name, extra, "UID", "Meters", c.coefficient, "Tens");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ExpectMatchesOracle("--cells fraction" + tens + " " + c.oracle);
    ExpectTempEmpty();
    // Scenarios change the class of land but not its area. The tolerance of 1e-5 hectares, 0.1 m2,
    // is wider than in the test on whole cells, because here a unit's area is a sum of clipped
    // parts. In the density case unit 5 is absent from the output and so isn't compared.
    for (const auto& [unit, figures] : UnitFigures(out_, Root() / (c.name + ".log")))
      EXPECT_NEAR(figures.first, before.at(unit).first, 1e-5) << "unit " << unit;
  }
}

}  // namespace
}  // namespace quaro::test
