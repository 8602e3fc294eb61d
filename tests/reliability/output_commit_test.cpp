// What `quaro run` writes and where: every file of a result named after its
// output, so that no two outputs share one; a commit killed in its middle
// completed by the next start, one killed before it undone; GeoPackages
// that a full disk leaves as they were; runs writing class tables into one
// GeoPackage at once waiting their turn.

#include <gdal.h>
#include <gtest/gtest.h>
#include <ogr_api.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <thread>

#include "engine/output_staging.h"
#include "host/gdal/gdal_handles.h"
#include "result_table.h"
#include "run_fixture.h"
#include "support/fixtures.h"

namespace quaro::test {
namespace {

namespace fs = std::filesystem;

// Each layer of a GeoPackage with its number of features, as OGR reads them.
std::map<std::string, long long> LayerCounts(const fs::path& path) {
  std::map<std::string, long long> layers;
  GDALAllRegister();
  host::gdal::GdalDatasetPtr dataset(GDALOpenEx(path.c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr));
  // A file that is absent or can't be opened gives an empty map, not a failure. The tests rely on
  // it when they ask about a GeoPackage that only one of their cases makes.
  if (!dataset) return layers;
  for (int i = 0; i < GDALDatasetGetLayerCount(dataset.get()); ++i) {
    OGRLayerH layer = GDALDatasetGetLayer(dataset.get(), i);
    layers[OGR_L_GetName(layer)] = OGR_L_GetFeatureCount(layer, TRUE);
  }
  return layers;
}

class OutputFiles : public RunFixture {
 protected:
  // The coefficient is written into the .prm report, so runs that differ in nothing else can be
  // told apart afterwards: a test gives the later run "High" or "Low" and looks for that word.
  QuaroResult RunInto(const std::string& out, const std::vector<std::string>& extra = {},
                      const std::string& coefficient = "Medium") const {
    // RunArgs must yield an argument that is exactly "Medium", as the search below is dereferenced
    // without a check.
    std::vector<std::string> args = RunArgs(Geo("units.shp"), Geo("lc.tif"), extra, out);
    *(std::find(args.begin(), args.end(), "Medium")) = coefficient;
    return RunQuaro(args);
  }
};

TEST_F(OutputFiles, AShapefileAndAGeoPackageOrTwoOutputsOfOneLayerNameKeepTheirOwnReports) {
  ASSERT_EQ(RunInto("x.shp").exitCode, 0);
  // Taken before the GeoPackage run, so it lists the shapefile's files alone. The loop below goes
  // by these names, and files the second run adds don't count as a change.
  const auto shapefile = FolderBytes(OutFolder());
  ASSERT_EQ(RunInto("x.gpkg", {}, "High").exitCode, 0);
  for (const auto& [name, bytes] : shapefile) {
    EXPECT_TRUE(ReadFile(Out(name)) == bytes) << name << " was replaced";
  }
  // A GeoPackage's reports carry the whole file name and then the layer's, x.gpkg.x.prm, where the
  // shapefile's is x.prm. That keeps the two sets apart although both outputs are called x.
  for (const char* file : {".prm", ".met", ".lyr", ".qml", ".run.json"}) {
    EXPECT_TRUE(fs::exists(Out(std::string("x.gpkg.x") + file))) << file;
  }
  EXPECT_TRUE(Contains(ReadFile(Out("x.gpkg.x.prm")), "High population coefficient")) << ReadFile(Out("x.gpkg.x.prm"));

  // One layer name, two shapefiles: each keeps its own.
  ASSERT_EQ(RunInto("a.shp", {"--layer-name", "Sheds"}).exitCode, 0);
  ASSERT_EQ(RunInto("b.shp", {"--layer-name", "Sheds"}, "Low").exitCode, 0);
  // The layer name goes into the report's text but not into its file name. Were reports named
  // after the layer, b.shp would have replaced those of a.shp here.
  EXPECT_FALSE(fs::exists(Out("Sheds.prm")));
  for (const auto& [out, line] : {std::pair{"a", "Medium population coefficient"}, std::pair{"b", "Low population"}}) {
    const std::string prm = ReadFile(Out(std::string(out) + ".prm"));
    EXPECT_TRUE(Contains(prm, "  Output Layer Name: Sheds\r\n")) << prm;
    EXPECT_TRUE(Contains(prm, line)) << prm;
    EXPECT_TRUE(Contains(ReadFile(Out(std::string(out) + ".run.json")), Out(std::string(out) + ".shp").string()));
  }
}

TEST_F(OutputFiles, ChoicesTheOutputCannotTakeAreRefusedBeforeAnythingIsTouched) {
  // Key fields of names the formats refuse, made by OGR itself.
  const fs::path keys = root_ / "keys";
  fs::create_directories(keys);
  const std::string units = Geo("units.shp");
  // Each field name is fit for the file it is made in but not for the output it is later paired
  // with: "a:b" goes from a GeoPackage to a shapefile, "geom" from a shapefile to a GeoPackage.
  for (const auto& [file, field] : {std::pair{"colon.gpkg", "a:b"}, std::pair{"geom.shp", "geom"},
                                    std::pair{"pct.shp", "pctIS"}}) {
    const std::string command = "ogr2ogr -q " + (keys / file).string() + " " + units + " -sql 'SELECT UID AS \"" +
                                field + "\" FROM units'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  fs::create_directories(Out("folder.shp"));
  // An earlier result has to be there, so that the comparison with `before` also shows that a
  // refused run spares existing files.
  ASSERT_EQ(RunInto("result.shp").exitCode, 0);
  // The longest suffix counts: 247 characters and the 9 of ".run.json" make 256, one more than a
  // name may have. The 246 used at the end make 255, which just fits.
  const std::string tooLong(247, 'x');
  // `exit` is 2 where the output, layer or table name on the command line is refused, and 1 where
  // the unit field read from the analysis layer clashes with the output. `told` is a part of the
  // message, not all of it.
  struct Case {
    std::string analysis, field, out;
    std::vector<std::string> extra;
    int exit;
    std::string told;
  } cases[] = {
      {units, "UID", "folder.shp", {}, 2, "The output " + Out("folder.shp").string() + " is a folder."},
      {units, "UID", tooLong + ".shp", {}, 2,
       "the result's file " + tooLong + ".run.json would have 256 characters, and the file system of"},
      {units, "UID", "r.gpkg", {"--layer-name", "#x"}, 2,
       "The layer name '#x' begins with '#', which the name of a GeoPackage's layer or table can't begin with."},
      {units, "UID", "r.gpkg", {"--layer-name", ".x"}, 2, "The layer name '.x' begins with '.'"},
      {units, "UID", "r.gpkg", {"--layer-name", "-x"}, 2, "The layer name '-x' begins with '-'"},
      {units, "UID", "result.shp", {"--class-table", Out("t.gpkg").string() + ":-t"}, 2,
       "The class table name '-t' begins with '-'"},
      {(keys / "colon.gpkg").string(), "a:b", "result.shp", {}, 1,
       "The unit field 'a:b' can't be a field of the output shapefile: a shapefile's field names can't hold ':'."},
      {(keys / "geom.shp").string(), "geom", "r.gpkg", {}, 1,
       "The unit field 'geom' can't be a field of the output layer: its feature ids and its shapes take the columns "
       "fid and geom."},
      {(keys / "pct.shp").string(), "pctIS", "result.shp", {}, 1,
       "The unit field 'pctIS' has the name of a field the result adds (pctIS)."},
  };
  const auto before = FolderBytes(OutFolder());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out + " " + c.field);
    // The unit field is swapped by its value: the first argument equal to "UID" becomes the case's
    // field, and cases that keep "UID" replace it with itself.
    std::vector<std::string> args = RunArgs(c.analysis, Geo("lc.tif"), c.extra, c.out);
    *(std::find(args.begin(), args.end(), "UID")) = c.field;
    const QuaroResult result = RunQuaro(args);
    EXPECT_EQ(result.exitCode, c.exit) << result.err;
    EXPECT_TRUE(Contains(result.err + result.out, c.told)) << result.err << result.out;
    EXPECT_FALSE(Contains(result.err, "Object variable")) << result.err;
    EXPECT_TRUE(FolderBytes(OutFolder()) == before) << "the output folder changed";
    EXPECT_EQ(TempLeftovers(), std::vector<std::string>{});
  }
  // The longest name that every file of the result can take works, though
  // the hidden folder of the run is beside it.
  const std::string longest(246, 'y');
  const QuaroResult written = RunInto(longest + ".shp");
  EXPECT_EQ(written.exitCode, 0) << written.err;
  EXPECT_TRUE(fs::exists(Out(longest + ".run.json")));
}

TEST_F(OutputFiles, AReadOnlyEarlierResultIsRefusedAsTheStoreRefusesAReadOnlyStore) {
  // Permission bits don't stop root from writing, so as root the test runs again in a child under
  // another user and takes over its verdict.
  if (RunningAsRoot()) {
    const ChildResult child = RerunAsNobody();
    EXPECT_EQ(child.exitCode, 0) << child.out << child.err;
    return;
  }
  ASSERT_EQ(RunInto("result.shp").exitCode, 0);
  ASSERT_EQ(RunInto("result.gpkg").exitCode, 0);
  // One file of each sort: a part of a shapefile, the GeoPackage itself and a report beside it. A
  // single read-only file must be enough to refuse the whole result.
  for (const char* file : {"result.dbf", "result.gpkg", "result.gpkg.result.met"}) {
    SCOPED_TRACE(file);
    fs::permissions(Out(file), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const auto before = FolderBytes(OutFolder());
    // Only the last extension counts, so "result.gpkg.result.met" gives ".met" and leads to
    // result.gpkg, the output that report belongs to.
    const QuaroResult result = RunInto(fs::path(file).extension() == ".dbf" ? "result.shp" : "result.gpkg");
    EXPECT_EQ(result.exitCode, 2) << result.err;
    EXPECT_TRUE(Contains(result.err, "Permission denied (cannot write '" + Out(file).string() + "'")) << result.err;
    EXPECT_TRUE(FolderBytes(OutFolder()) == before) << "the output folder changed";
    // The run must not have made the file writable to get its way.
    EXPECT_EQ(fs::status(Out(file)).permissions() & fs::perms::owner_write, fs::perms::none);
    // Writable again before the next file's turn; otherwise the next run could be refused because
    // of this one, and the message would name the wrong file.
    fs::permissions(Out(file), fs::perms::owner_write, fs::perm_options::add);
  }
}

TEST_F(OutputFiles, AKillInTheCommitIsCompletedByTheNextStartAndOneBeforeItIsUndone) {
  // The next start must put the folder right and yet write no result of its own. Ending with exit
  // code 1 after the start, it leaves what the recovery made, and the checks below see just that.
  const std::string probe = Geo("units.shp") + "=99";  // a scenario class the set lacks: stops after the start
  struct Case {
    std::string out;
    std::string mark;  // the staging folder's file the kill waits for
    int waited;        // ms after it
    bool completed;
  } cases[] = {{"r.shp", "~journal", 500, true}, {"r.gpkg", "~prepared", 300, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out);
    ASSERT_EQ(RunInto(c.out).exitCode, 0);
    const auto earlier = FolderBytes(OutFolder());
    // Of use to the r.gpkg case alone; in the r.shp case the file doesn't exist yet and the map is
    // empty.
    const std::map<std::string, long long> earlierLayers = LayerCounts(Out("r.gpkg"));
    // Every step of the commit waits 400 ms: the kill meets it half way.
    std::vector<std::string> args = RunArgs(Geo("units.shp"), Geo("lc.tif"), {}, c.out);
    *(std::find(args.begin(), args.end(), "Medium")) = "High";
    ::setenv(engine::kCommitStepDelayVariable, "400", 1);
    // The delay is set only around this start. The child keeps the environment it was given, while
    // the runs started later commit without waiting.
    QuaroProcess run(args);
    ::unsetenv(engine::kCommitStepDelayVariable);
    const fs::path staging = OutFolder() / engine::StagingFolderName(c.out);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // The loop also ends when the run does or when 120 seconds are over, so a mark that never
    // appears can't hang the test.
    while (!fs::exists(staging / c.mark) && run.Running() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // With 400 ms a step, 500 ms after the journal appears is longer than one step's wait, while
    // 300 ms after the prepared mark is shorter than one.
    std::this_thread::sleep_for(std::chrono::milliseconds(c.waited));
    ASSERT_TRUE(run.Running()) << "the run ended before the kill";
    // SIGKILL can't be caught, so the run has no chance to tidy up and the staging folder stays
    // for the next start to deal with.
    run.Signal(SIGKILL);
    run.Wait();
    EXPECT_TRUE(fs::exists(staging));
    const QuaroResult next = RunInto(c.out, {"--scenario", probe});
    EXPECT_EQ(next.exitCode, 1) << next.err;
    EXPECT_FALSE(fs::exists(staging));
    if (c.completed) {
      // The new result whole: every part written by the killed run.
      EXPECT_TRUE(Contains(ReadFile(Out("r.prm")), "High population coefficient"));
      const auto units = ReadResults(Out(c.out).string());
      EXPECT_EQ(units.size(), 2u);
      for (const auto& [key, unit] : units) EXPECT_EQ(unit.complete, "Y") << key;
    } else {
      // Its staged tables dropped again: the layers as they were.
      EXPECT_EQ(LayerCounts(Out("r.gpkg")), earlierLayers);
      // The GeoPackage is left out of the byte comparison: tables staged in it and dropped again
      // may change its bytes though its layers are the same. The files beside it must match
      // exactly.
      for (const auto& [name, bytes] : earlier) {
        if (name != "r.gpkg") {
          EXPECT_TRUE(ReadFile(Out(name)) == bytes) << name;
        }
      }
    }
  }
}

// A file-size limit makes every write past it fail as on a full disk: SQLite
// tells "database or disk is full" part way through a GeoPackage's writes.
TEST_F(OutputFiles, AFullDiskLeavesTheGeoPackagesByteForByteOrTheNewResultWhole) {
  const std::string other = Out("tables.gpkg").string() + ":classes";
  struct Kind {
    std::string out;
    std::vector<std::string> extra;
  } kinds[] = {{"r.gpkg", {}}, {"r.shp", {"--class-table", other}}};
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.out);
    fs::remove_all(OutFolder());
    fs::create_directories(OutFolder());
    // An earlier layer of someone else's beside the result.
    const std::string command = "ogr2ogr -q -f GPKG " + Out(kind.out == "r.gpkg" ? "r.gpkg" : "tables.gpkg").string() +
                                " " + Geo("units.shp") + " -nln theirs";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_EQ(RunInto(kind.out, kind.extra).exitCode, 0);
    const auto earlier = FolderBytes(OutFolder());
    std::uintmax_t largest = 0;
    // The limit starts at the size of the largest earlier file, so writing a file no bigger than
    // that succeeds and it is growth beyond it that fails.
    for (const auto& entry : fs::directory_iterator(OutFolder())) largest = std::max(largest, entry.file_size());
    int kept = 0;
    // 17 limits, from 0 to 256 KiB above that size in steps of 16 KiB, so that writes fail at
    // different points. After a success the folder no longer equals `earlier`, so a later, higher
    // limit is expected to succeed too.
    for (std::uint64_t above = 0; above <= 256 * 1024; above += 16 * 1024) {
      SCOPED_TRACE(above);
      std::vector<std::string> args = RunArgs(Geo("units.shp"), Geo("lc.tif"), kind.extra, kind.out);
      *(std::find(args.begin(), args.end(), "Medium")) = "High";
      const QuaroResult result = RunQuaro(args, largest + above);
      if (result.exitCode == 0) {
        // Just one of the two GeoPackages exists for each kind, and the absent one counts as 0. A
        // sum of 1 means the other layer outlived the new result.
        EXPECT_EQ(LayerCounts(Out("r.gpkg")).count("theirs") + LayerCounts(Out("tables.gpkg")).count("theirs"), 1u);
        EXPECT_TRUE(Contains(ReadFile(Out(kind.out == "r.gpkg" ? "r.gpkg.r.prm" : "r.prm")), "High population"));
        continue;
      }
      ++kept;
      EXPECT_TRUE(FolderBytes(OutFolder()) == earlier) << result.err;
      EXPECT_FALSE(Contains(result.err, "Object variable")) << result.err;
    }
    // Without a single stopped run the byte comparison would never have been made, and the test
    // would pass without showing anything.
    EXPECT_GT(kept, 0) << "no limit was low enough to stop a run";
  }
}

TEST_F(OutputFiles, EightRunsWritingTheirClassTablesIntoOneGeoPackageAtOnceAllWriteThem) {
  const fs::path shared = Out("shared.gpkg");
  const std::string made = "ogr2ogr -q -f GPKG " + shared.string() + " " + Geo("units.shp") + " -nln theirs";
  ASSERT_EQ(std::system(made.c_str()), 0);
  std::vector<std::unique_ptr<QuaroProcess>> runs;
  std::vector<std::unique_ptr<TempDir>> installs;
  for (int i = 0; i < 8; ++i) {
    // Each run gets an installation of its own, with a copy of the store. On a shared one the run
    // lock would turn away all but one, and they would never meet at the GeoPackage.
    installs.push_back(std::make_unique<TempDir>());
    fs::create_directories(*installs.back() / "etc");
    fs::copy_file(Store(), *installs.back() / "etc" / "isprops.xml");
    // Outputs r0.shp to r7.shp and tables t0 to t7 are all different; the GeoPackage file is the
    // one thing the runs write in common.
    std::vector<std::string> args = RunArgs(Geo("units.shp"), Geo("lc.tif"),
                                            {"--class-table", shared.string() + ":t" + std::to_string(i)},
                                            "r" + std::to_string(i) + ".shp");
    *(std::find(args.begin(), args.end(), Install().string())) = installs.back()->path().string();
    // Started here and waited for only in the next loop, so that the eight runs overlap.
    runs.push_back(std::make_unique<QuaroProcess>(args));
  }
  for (auto& run : runs) {
    const QuaroResult result = run->Wait();
    EXPECT_EQ(result.exitCode, 0) << result.err;
  }
  std::map<std::string, long long> tables = LayerCounts(shared);
  EXPECT_EQ(tables.at("theirs"), 2);
  for (int i = 0; i < 8; ++i) {
    const auto table = tables.find("t" + std::to_string(i));
    ASSERT_NE(table, tables.end()) << i;
    // All runs have the same input, so their tables must have equally many rows. The check against
    // 0 below is needed because eight empty tables would be equal as well.
    EXPECT_EQ(table->second, tables.at("t0")) << i;
    EXPECT_GT(table->second, 0) << i;
  }
}

}  // namespace
}  // namespace quaro::test
