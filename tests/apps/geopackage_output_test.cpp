// Black-box tests of `quaro run --out PATH.gpkg` and of `--class-table
// PATH.gpkg:TABLE`: the result read back through OGR and SQLite
// (geopackage_check.py), against the shapefile run and the CSV class table
// of the same choices.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "run_analysis_fixture.h"

namespace quaro::test {
namespace {

// The fixture builds one temporary install and one set of input files for the whole suite, because
// making them takes several outside programs. Tests share both, so each writes its results to
// subfolders of its own under Root(). Most then follow one path: Run starts the analysis, Check
// hands the result to the Python script, and the script's text is compared with what is expected.
class GeoPackageOutput : public ::testing::Test {
 protected:
  // The order matters: the folders must exist before the script fills them, the shapefile before
  // ogr2ogr copies it, and the coefficient store before sets are imported into it.
  static void SetUpTestSuite() {
    root_ = std::make_unique<TempDir>();
    fs::create_directories(Fixtures());
    fs::create_directories(Install() / "etc");
    const auto [made, log] = Shell(std::string(kPython) + " " +
                                       Quoted((SourceDir() / "tests" / "apps" / "run_oracle.py").string()) + " make " +
                                       Quoted(Fixtures().string()),
                                   Root() / "make.log");
    ASSERT_EQ(made, 0) << log;
    // The units in a GeoPackage, their key under a name longer than a
    // shapefile's ten characters.
    const auto [copied, copyLog] =
        Shell("ogr2ogr -f GPKG " + Quoted(Fixture("units.gpkg")) + " " + Quoted(Fixture("units.shp")) +
                  " -nln units -sql 'SELECT UID AS UNIT_IDENTIFIER, UNAME, GRP FROM units'",
              Root() / "copy.log");
    ASSERT_EQ(copied, 0) << copyLog;
    // The imports below change the store, so they work on a copy and leave the source tree's file
    // alone.
    fs::copy_file(SourceDir() / "data" / "etc" / "isprops.xml", Install() / "etc" / "isprops.xml");
    // The two sets differ in what the tests need: "Test" serves the runs that should succeed,
    // "Test without 82" makes a run fail midway.
    for (const auto& [file, name] : {std::pair{"coef.csv", "Test"}, std::pair{"coef_no82.csv", "Test without 82"}}) {
      ProcessResult imported = RunQuaro({"coefficients", "--store", (Install() / "etc" / "isprops.xml").string(),
                                         "import", (Fixtures() / file).string(), "--name", name});
      ASSERT_EQ(imported.exitCode, 0) << imported.err;
    }
  }
  // Deleting the folder here, not when static objects are destroyed, ties its life to the suite.
  static void TearDownTestSuite() { root_.reset(); }

  static fs::path Root() { return root_->path(); }
  static fs::path Fixtures() { return Root() / "fixtures"; }
  static fs::path Install() { return Root() / "install"; }
  static std::string Fixture(const std::string& name) { return (Fixtures() / name).string(); }

  // quaro run over the units (of the shapefile or of the GeoPackage) into out.
  static ProcessResult Run(const std::string& analysis, const std::string& field, const fs::path& out,
                           std::vector<std::string> extra, const std::string& coefficient = "Medium",
                           const std::string& set = "Test") {
    // The folder is made for the caller, so a test that fails or is refused does so for its own
    // reason and not for a missing output folder.
    fs::create_directories(out.parent_path());
    std::vector<std::string> args{"run",          "--install-dir", Install().string(), "--analysis", analysis,
                                  "--field",      field,           "--landcover",      Fixture("lc.tif"),
                                  "--units",      "Meters",        "--set",            set,
                                  "--coefficient", coefficient,    "--out",            out.string(),
                                  "--quiet"};
    // The extra arguments come last, after the fixed ones that every run in this suite shares.
    args.insert(args.end(), extra.begin(), extra.end());
    return RunQuaro(args);
  }

  // Runs geopackage_check.py with a command such as "compare", "dump" or "layers" as the first
  // argument, and returns what it prints.
  static std::string Check(const std::vector<std::string>& arguments) {
    std::string command = std::string(kPython) + " " +
                          Quoted((SourceDir() / "tests" / "apps" / "geopackage_check.py").string());
    for (const std::string& argument : arguments) command += " " + Quoted(argument);
    const auto [status, text] = Shell(command, Root() / "check.log");
    // EXPECT, not ASSERT: a fatal assertion needs a function that returns void. The text still
    // goes back to the caller, whose own comparison then fails as well.
    EXPECT_EQ(status, 0) << text;
    return text;
  }

  // A pointer, so that the folder is made in SetUpTestSuite and not when the program loads. Before
  // that and after the teardown it is null, and Root() must not be called.
  static std::unique_ptr<TempDir> root_;
};

std::unique_ptr<TempDir> GeoPackageOutput::root_;

// The shapefile run is the reference: the same units and choices go through both formats, and the
// script compares the two results. The key has a different name on each side, so both names are
// passed.
TEST_F(GeoPackageOutput, LayerHoldsTheShapefileRunsFiguresAndTheStyleQgisReads) {
  const fs::path shapefile = Root() / "plain" / "units_is.shp";
  ProcessResult plain = Run(Fixture("units.shp"), "UID", shapefile, {});
  ASSERT_EQ(plain.exitCode, 0) << plain.err;

  const fs::path folder = Root() / "packaged";
  const fs::path geoPackage = folder / "results.gpkg";
  ProcessResult packaged =
      Run(Fixture("units.gpkg") + ":units", "UNIT_IDENTIFIER", geoPackage, {"--layer-name", "units_is"});
  ASSERT_EQ(packaged.exitCode, 0) << packaged.err;
  // Even with --quiet the run prints the path of its result, and nothing more.
  EXPECT_EQ(packaged.out, geoPackage.string() + "\n");
  EXPECT_EQ(Check({"compare", shapefile.string(), geoPackage.string(), "units_is", "UID", "UNIT_IDENTIFIER",
                   (folder / "units_is.qml").string()}),
            "ok\n");

  // Beside the GeoPackage, named after the layer: the reports, the layer
  // file, the style and the run record; nothing else.
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path().filename().string());
  // directory_iterator gives entries in no set order, so they are sorted before the comparison.
  std::sort(files.begin(), files.end());
  // The parentheses round the vector keep the macro from splitting its arguments at the commas
  // within the braces.
  EXPECT_EQ(files, (std::vector<std::string>{"results.gpkg", "units_is.lyr", "units_is.met", "units_is.prm",
                                             "units_is.qml", "units_is.run.json"}));
  // The metadata report names the key field whole.
  EXPECT_TRUE(Contains(ReadFile(folder / "units_is.met"), "Attribute_Label: UNIT_IDENTIFIER\r\n"));
  // The layer file names the GeoPackage without its folder, so the temporary path must not appear
  // as its data source.
  const std::string layerFile = ReadFile(folder / "units_is.lyr");
  EXPECT_TRUE(Contains(layerFile, "\"dataSource\": \"results.gpkg\"")) << layerFile;
  EXPECT_TRUE(Contains(layerFile, "\"layerName\": \"units_is\"")) << layerFile;
}

// Every class at 9.993 %: each unit's pctIS is 9.993 before it is written,
// "< 10%" in the legend once kept to 2 decimals (9.99), "10% - 25%" if the
// GeoPackage kept it whole. The range's shares (24.996 % and 4.9999 %)
// are kept so too.
TEST_F(GeoPackageOutput, PercentagesHaveTheShapefilesTwoDecimalsAndTheLegendDrawsThemAlike) {
  const fs::path coefficients = Root() / "near_ten.csv";
  // With the same coefficient for every class, the mix of classes in a unit has no effect: 30% of
  // one and 70% of another still give 0.3 x 9.993 + 0.7 x 9.993 = 9.993.
  WriteFile(coefficients,
            "Value,ClassName,High,Medium,Low\n11,Water,24.996,9.993,4.9999\n21,Open Space,24.996,9.993,4.9999\n"
            "22,Low Intensity,24.996,9.993,4.9999\n41,Forest,24.996,9.993,4.9999\n82,Crops,24.996,9.993,4.9999\n");
  ProcessResult imported = RunQuaro({"coefficients", "--store", (Install() / "etc" / "isprops.xml").string(), "import",
                                     coefficients.string(), "--name", "Near ten"});
  ASSERT_EQ(imported.exitCode, 0) << imported.err;
  const fs::path shapefile = Root() / "near_ten" / "units_is.shp";
  const fs::path geoPackage = Root() / "near_ten_gpkg" / "results.gpkg";
  // Both runs use the layer name units_is, so they write to separate folders; in one folder their
  // files of that name would collide.
  for (const fs::path& out : {shapefile, geoPackage}) {
    ProcessResult r = Run(Fixture("units.shp"), "UID", out, {"--range", "--layer-name", "units_is"}, "Medium", "Near ten");
    ASSERT_EQ(r.exitCode, 0) << r.err;
  }
  // Unit 5 lies outside the grid: no figures, the style's "No data".
  EXPECT_EQ(Check({"legend", shapefile.string(), geoPackage.string(), "units_is", "UID",
                   (shapefile.parent_path() / "units_is.qml").string()}),
            "1 < 10%\n2 < 10%\n3 < 10%\n4 < 10%\n5 ELSE\n6 < 10%\n7 < 10%\nok\n");
  // The legend check looks at the classes drawn; this one compares the two results themselves,
  // with the key named UID on both sides this time.
  EXPECT_EQ(Check({"compare", shapefile.string(), geoPackage.string(), "units_is", "UID", "UID",
                   (geoPackage.parent_path() / "units_is.qml").string()}),
            "ok\n");
}

TEST_F(GeoPackageOutput, ExistingGeoPackageKeepsItsOtherLayersAndARerunReplacesOnlyTheResult) {
  const fs::path geoPackage = Root() / "shared" / "shared.gpkg";
  fs::create_directories(geoPackage.parent_path());
  fs::copy_file(Fixture("units.gpkg"), geoPackage);
  // The input layer's content is taken before any run, to show later that two runs into its own
  // file left it alone.
  const std::string unitsBefore = Check({"dump", geoPackage.string(), "units"});

  // The analysis layer is read from the very GeoPackage that takes the result.
  ProcessResult medium = Run(geoPackage.string() + ":units", "UNIT_IDENTIFIER", geoPackage, {"--layer-name", "result"});
  ASSERT_EQ(medium.exitCode, 0) << medium.err;
  const std::string mediumRows = Check({"dump", geoPackage.string(), "result"});
  // Same layer name, other coefficients: the second run has to replace the first result, not add
  // to it.
  ProcessResult high =
      Run(geoPackage.string() + ":units", "UNIT_IDENTIFIER", geoPackage, {"--layer-name", "result"}, "High");
  ASSERT_EQ(high.exitCode, 0) << high.err;

  EXPECT_EQ(Check({"dump", geoPackage.string(), "units"}), unitsBefore);
  // Without this, a second run that left the old rows in place could go unnoticed until the last
  // comparison.
  EXPECT_NE(Check({"dump", geoPackage.string(), "result"}), mediumRows);
  // One result layer, one style row for it (checked with its classes).
  const std::string layers = Check({"layers", geoPackage.string()});
  EXPECT_TRUE(Contains(layers, "units 8\n")) << layers;
  // The newlines on both sides make the match a whole line, so a count of 11 wouldn't pass for 1.
  EXPECT_TRUE(Contains(layers, "\nlayer_styles 1\n")) << layers;
  EXPECT_TRUE(Contains(layers, "\nok\n")) << layers;
  // Four lines are the units, the result, layer_styles and the closing "ok"; a leftover staging
  // table would add a fifth.
  EXPECT_EQ(std::count(layers.begin(), layers.end(), '\n'), 4) << layers;
  // A fresh shapefile run with "High" gives the figures that the replaced layer must now hold.
  const fs::path plain = Root() / "shared_plain" / "high.shp";
  ASSERT_EQ(Run(Fixture("units.shp"), "UID", plain, {}, "High").exitCode, 0);
  EXPECT_EQ(Check({"compare", plain.string(), geoPackage.string(), "result", "UID", "UNIT_IDENTIFIER",
                   (geoPackage.parent_path() / "result.qml").string()}),
            "ok\n");
}

TEST_F(GeoPackageOutput, ResultLayerNamedAsAnInputOrAsTheGeoPackagesOwnTablesIsRefused) {
  const fs::path geoPackage = Root() / "refused" / "refused.gpkg";
  fs::create_directories(geoPackage.parent_path());
  fs::copy_file(Fixture("units.gpkg"), geoPackage);
  // The file's bytes are kept, not just its rows, so a refusal that had already written something
  // would show.
  const std::string before = ReadFile(geoPackage);
  struct Case {
    std::string layerName;
    std::string told;
  };
  // SQLite compares table names without regard to case, so UNITS would hit the same table as units
  // and must be refused too.
  for (const Case& c : {Case{"units", "The output layer units would replace the layer units of " + geoPackage.string() +
                                          ", the Analysis Layer (units) that this run reads."},
                        Case{"UNITS", "would replace the layer units of"},
                        Case{"gpkg_contents", "begins with gpkg_, which a GeoPackage keeps for its own tables"},
                        Case{"layer_styles", "is the GeoPackage's table of styles"}}) {
    SCOPED_TRACE(c.layerName);
    ProcessResult r = Run(geoPackage.string() + ":units", "UNIT_IDENTIFIER", geoPackage, {"--layer-name", c.layerName});
    // In these tests 2 is the exit code for choices refused before the work starts, and 1 for a
    // run that fails on the way.
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(Contains(r.out + r.err, c.told)) << r.out << r.err;
    EXPECT_EQ(ReadFile(geoPackage), before);
  }
}

TEST_F(GeoPackageOutput, LayerFilesThatWouldReplaceAnInputShapefilesStyleAreRefused) {
  // The style QGIS reads beside the input is named as the result layer's would be.
  const fs::path folder = Root() / "styled";
  // Input and output share this folder, which is what makes the clash possible: the layer name
  // units gives a style file units.qml, the very name the input's style has.
  fs::create_directories(folder);
  for (const char* part : {".shp", ".shx", ".dbf", ".prj"})
    fs::copy_file(Fixture(std::string("units") + part), folder / (std::string("units") + part));
  const std::string style = "<qgis><renderer-v2 type=\"singleSymbol\"/></qgis>\n";
  WriteFile(folder / "units.qml", style);
  ProcessResult r = Run((folder / "units.shp").string(), "UID", folder / "out.gpkg", {"--layer-name", "units"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_TRUE(Contains(r.out + r.err, "The output would overwrite " + (folder / "units.qml").string()))
      << r.out << r.err;
  EXPECT_EQ(ReadFile(folder / "units.qml"), style);
  // The refusal has to come before the output is created, so no GeoPackage may be there.
  EXPECT_FALSE(fs::exists(folder / "out.gpkg"));
}

TEST_F(GeoPackageOutput, FailedRunLeavesTheOldResultLayerAndItsFilesAsTheyWere) {
  const fs::path folder = Root() / "failing";
  const fs::path geoPackage = folder / "kept.gpkg";
  // A good run comes first, so that there is an old result to lose. Its rows, the list of layers
  // and one report are kept for the comparison.
  ASSERT_EQ(Run(Fixture("units.shp"), "UID", geoPackage, {"--layer-name", "result"}).exitCode, 0);
  const std::string rows = Check({"dump", geoPackage.string(), "result"});
  const std::string layers = Check({"layers", geoPackage.string()});
  const std::string report = ReadFile(folder / "result.prm");

  // A set without a coefficient for class 82 stops the run once the output
  // is under way; "High" changes every figure, should any be written.
  ProcessResult failed = Run(Fixture("units.shp"), "UID", geoPackage, {"--layer-name", "result"}, "High",
                             "Test without 82");
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_TRUE(Contains(failed.err, "for the land cover class 82!")) << failed.err;
  EXPECT_EQ(Check({"dump", geoPackage.string(), "result"}), rows);
  EXPECT_EQ(Check({"layers", geoPackage.string()}), layers);
  EXPECT_EQ(ReadFile(folder / "result.prm"), report);

  // A GeoPackage the failed run would have made isn't left behind.
  const fs::path fresh = folder / "fresh.gpkg";
  // No layer name is given here, so the files beside the result are looked for under the
  // GeoPackage's own name, as in fresh.prm.
  EXPECT_EQ(Run(Fixture("units.shp"), "UID", fresh, {}, "Medium", "Test without 82").exitCode, 1);
  EXPECT_FALSE(fs::exists(fresh));
  EXPECT_FALSE(fs::exists(folder / "fresh.prm"));
}

// The class table's columns as OGR and SQLite see them, the unit's as
// the key field's.
std::string ClassColumns(const std::string& unit) {
  // The caller gives the first line whole, as name, OGR type and SQLite type, for example "unit
  // Integer MEDIUMINT"; only this line depends on the key field. The last line says that the table
  // has no geometry.
  return unit +
         "\n"
         "class_value Integer MEDIUMINT\n"
         "class_name String TEXT\n"
         "land_area Real REAL\n"
         "impervious_area Real REAL\n"
         "geometry none\n";
}

// The CSV table of an equal run is the reference for the rows. The GeoPackage run then writes the
// result layer and the class table into one file, where neither may disturb the other.
TEST_F(GeoPackageOutput, ClassTableInTheOutputGeoPackageHoldsTheCsvRowsBesideTheResultLayer) {
  const fs::path csv = Root() / "classes_csv" / "classes.csv";
  fs::create_directories(csv.parent_path());
  ProcessResult plain =
      Run(Fixture("units.shp"), "UID", Root() / "classes_csv" / "r.shp", {"--class-table", csv.string()});
  ASSERT_EQ(plain.exitCode, 0) << plain.err;

  const fs::path geoPackage = Root() / "classes_in" / "results.gpkg";
  ProcessResult packaged = Run(Fixture("units.shp"), "UID", geoPackage,
                               {"--layer-name", "units_is", "--class-table", geoPackage.string() + ":classes"});
  ASSERT_EQ(packaged.exitCode, 0) << packaged.err;
  EXPECT_EQ(Check({"classes", geoPackage.string(), "classes", csv.string()}),
            ClassColumns("unit Integer MEDIUMINT") + "ok\n");
  // The result layer, its style and the table, nothing else; no CSV file
  // and no staged file beside it.
  const std::string layers = Check({"layers", geoPackage.string()});
  EXPECT_TRUE(Contains(layers, "units_is 7\n")) << layers;  // the fixture's seven units
  // Only the name is matched here, since the rows were compared with the CSV above.
  EXPECT_TRUE(Contains(layers, "\nclasses ")) << layers;
  EXPECT_TRUE(Contains(layers, "\nlayer_styles 1\n")) << layers;
  // The four lines are units_is, classes, layer_styles and "ok".
  EXPECT_EQ(std::count(layers.begin(), layers.end(), '\n'), 4) << layers;
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(geoPackage.parent_path()))
    files.push_back(entry.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"results.gpkg", "units_is.lyr", "units_is.met", "units_is.prm",
                                             "units_is.qml", "units_is.run.json"}));
}

// The result goes to a shapefile and only the class table to the GeoPackage, which already holds a
// layer and a plain table that must both survive.
TEST_F(GeoPackageOutput, ClassTableInAnotherGeoPackageKeepsItsOtherLayersAndARerunReplacesIt) {
  const fs::path folder = Root() / "classes_other";
  fs::create_directories(folder);
  const fs::path other = folder / "other.gpkg";
  fs::copy_file(Fixture("units.gpkg"), other);
  // With -update ogr2ogr adds the notes table to the existing file and leaves the units in it.
  const auto [added, addLog] =
      Shell("ogr2ogr -update " + Quoted(other.string()) + " " + Quoted(Fixture("coef.csv")) + " -nln notes",
            Root() / "notes.log");
  ASSERT_EQ(added, 0) << addLog;
  const std::string unitsBefore = Check({"dump", other.string(), "units"});
  const std::string notesBefore = Check({"dump", other.string(), "notes"});

  // A text key this time: the unit column is text.
  for (const char* coefficient : {"Medium", "High"}) {
    SCOPED_TRACE(coefficient);
    const fs::path csv = folder / (std::string(coefficient) + ".csv");
    ASSERT_EQ(
        Run(Fixture("units.shp"), "UNAME", folder / "plain.shp", {"--class-table", csv.string()}, coefficient).exitCode,
        0);
    ProcessResult r = Run(Fixture("units.shp"), "UNAME", folder / "result.shp",
                          {"--class-table", other.string() + ":Classes"}, coefficient);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Check({"classes", other.string(), "Classes", csv.string()}), ClassColumns("unit String TEXT") + "ok\n");
    EXPECT_EQ(Check({"dump", other.string(), "units"}), unitsBefore);
    EXPECT_EQ(Check({"dump", other.string(), "notes"}), notesBefore);
    const std::string layers = Check({"layers", other.string()});
    EXPECT_EQ(std::count(layers.begin(), layers.end(), '\n'), 4) << layers;  // units, notes, Classes, integrity
    EXPECT_TRUE(Contains(layers, "\nok\n")) << layers;
  }
  // If the two CSV files were equal, the loop couldn't tell a replaced table from a stale one.
  EXPECT_NE(ReadFile(folder / "Medium.csv"), ReadFile(folder / "High.csv"));
  // A new GeoPackage is made for the table.
  const fs::path fresh = folder / "fresh.gpkg";
  // High.csv from the loop serves as the reference again, as the key and the coefficient are the
  // same.
  ASSERT_EQ(Run(Fixture("units.shp"), "UNAME", folder / "result.shp", {"--class-table", fresh.string() + ":c"}, "High")
                .exitCode,
            0);
  EXPECT_EQ(Check({"classes", fresh.string(), "c", (folder / "High.csv").string()}),
            ClassColumns("unit String TEXT") + "ok\n");
}

// Every case names both GeoPackages' earlier content as the thing to protect: the one read as
// input and the one that already holds a result.
TEST_F(GeoPackageOutput, ClassTableNamedAsALayerOrAsTheGeoPackagesOwnTablesIsRefusedAndChangesNothing) {
  const fs::path folder = Root() / "classes_refused";
  fs::create_directories(folder);
  const fs::path geoPackage = folder / "refused.gpkg";
  fs::copy_file(Fixture("units.gpkg"), geoPackage);
  const fs::path output = folder / "out.gpkg";
  ASSERT_EQ(Run(Fixture("units.shp"), "UID", output, {"--layer-name", "result"}).exitCode, 0);
  const std::string before = ReadFile(geoPackage);
  const std::string outputBefore = ReadFile(output);
  struct Case {
    std::string target;
    std::string told;
  };
  // Each case pairs a target with a piece of the message it must give. RESULT and Units differ
  // only in case from existing layers; the others are reserved names, targets of the wrong form
  // and a folder that isn't there.
  const Case cases[] = {
      {output.string() + ":RESULT",
       "The class table RESULT would replace the result layer result of " + output.string() + "."},
      {geoPackage.string() + ":Units", "The class table Units would replace the layer units of " + geoPackage.string() +
                                           ", the Analysis Layer (units) that this run reads."},
      {geoPackage.string() + ":gpkg_contents",
       "The class table name 'gpkg_contents' begins with gpkg_, which a GeoPackage keeps for its own tables."},
      {geoPackage.string() + ":rtree_units_geom", "begins with rtree_"},
      {geoPackage.string() + ":sqlite_sequence", "begins with sqlite_"},
      {geoPackage.string() + ":layer_styles",
       "The class table name 'layer_styles' is the GeoPackage's table of styles."},
      {geoPackage.string() + ":",
       "--class-table must name a file ending in .csv or a GeoPackage table as PATH.gpkg:TABLE"},
      {geoPackage.string(), "--class-table must name a file ending in .csv or a GeoPackage table as PATH.gpkg:TABLE"},
      {(folder / "units.prm").string() + ":t", "--class-table must name a file ending in .csv"},
      {(folder / "missing" / "t.gpkg").string() + ":t", "doesn't exist"},
  };
  // SQLite's file header opens with a fixed text of sixteen bytes. This file is longer, so it is
  // refused for what it holds and not for being too short.
  WriteFile(folder / "fake.gpkg", "not a database, but a text of more than sixteen bytes\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    ProcessResult r = Run(geoPackage.string() + ":units", "UNIT_IDENTIFIER", output,
                          {"--layer-name", "result", "--class-table", c.target});
    EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
    EXPECT_TRUE(Contains(r.out + r.err, c.told)) << r.out << r.err;
    // Both files are compared byte for byte after each case, so a change made by one case can't
    // hide behind the next.
    EXPECT_EQ(ReadFile(geoPackage), before);
    EXPECT_EQ(ReadFile(output), outputBefore);
  }
  // This run reads the shapefile, so the fake file is the only GeoPackage at fault.
  ProcessResult fake = Run(Fixture("units.shp"), "UID", output,
                           {"--layer-name", "result", "--class-table", (folder / "fake.gpkg").string() + ":t"});
  EXPECT_EQ(fake.exitCode, 2) << fake.err;
  EXPECT_TRUE(Contains(fake.out + fake.err, "fake.gpkg is not a GeoPackage")) << fake.out << fake.err;
  EXPECT_EQ(ReadFile(output), outputBefore);
}

// The result and the class table go to two different GeoPackages here, and a failed run must leave
// both as they were, not just the one with the result.
TEST_F(GeoPackageOutput, FailedRunLeavesTheClassTablesGeoPackageAsItWas) {
  const fs::path folder = Root() / "classes_failing";
  fs::create_directories(folder);
  const fs::path other = folder / "other.gpkg";
  // The good run creates both files; their bytes are the state to which the failed run is held.
  ASSERT_EQ(
      Run(Fixture("units.shp"), "UID", folder / "r.gpkg", {"--class-table", other.string() + ":classes"}).exitCode, 0);
  const std::string before = ReadFile(other);
  const std::string output = ReadFile(folder / "r.gpkg");
  // The same targets with "High" and the set that lacks class 82: new figures would differ from
  // the old, so a partial write would change the bytes.
  ProcessResult failed = Run(Fixture("units.shp"), "UID", folder / "r.gpkg",
                             {"--class-table", other.string() + ":classes"}, "High", "Test without 82");
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_EQ(ReadFile(other), before);
  EXPECT_EQ(ReadFile(folder / "r.gpkg"), output);
  // The other half of the rule: a GeoPackage that didn't exist before the failed run must not
  // exist after it.
  EXPECT_EQ(Run(Fixture("units.shp"), "UID", folder / "r.shp", {"--class-table", (folder / "new.gpkg").string() + ":c"},
                "High", "Test without 82")
                .exitCode,
            1);
  EXPECT_FALSE(fs::exists(folder / "new.gpkg"));
}

}  // namespace
}  // namespace quaro::test
