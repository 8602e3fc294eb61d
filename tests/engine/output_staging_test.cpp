// The staged result and its commit on real files, the host's GeoPackages
// played by a fake: what goes in place, what of the old result goes, and
// what a start finds and does after a run that was killed or could not
// complete its commit.

#include "engine/output_staging.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "staged_tables_fake.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"
#include "util/error.h"

namespace quaro::engine {
namespace {

namespace fs = std::filesystem;

// Stands in for a GeoPackage during a commit. It writes nothing and only logs commits and drops,
// by file name, into a list owned by the caller. The tests pass the factory's list, so the
// container's calls and the factory's puts and drops appear in one sequence whose order can be
// checked. The list must outlive the container.
class FakeContainer : public host::IOutputContainer {
 public:
  FakeContainer(std::string path, std::string staged, std::vector<std::string>& calls, bool failCommit = false)
      : path_(std::move(path)), staged_(std::move(staged)), calls_(calls), failCommit_(failCommit) {}
  std::string Path() const override { return path_; }
  host::FeatureClassPtr CreateFeatureClass(const std::string&, const std::vector<host::FieldDef>&,
                                           const std::string&) override {
    return nullptr;
  }
  host::TablePtr CreateTable(const std::string&, const std::vector<host::FieldDef>&) override { return nullptr; }
  std::vector<host::DatasetName> Datasets() const override { return {}; }
  host::FeatureClassPtr OpenFeatureClass(const std::string&) override { return nullptr; }
  host::TablePtr OpenTable(const std::string&) override { return nullptr; }
  void DeleteDataset(const host::DatasetName&) override {}
  void Commit() override {
    // Logged before the possible throw, so a failed commit still shows in the list as having been
    // tried.
    calls_.push_back("commit " + fs::path(path_).filename().string());
    if (failCommit_) throw Error(errc::kDiskFull, kErrorSource, "Cannot write the result: the disk is full");
  }
  // One staged table whose final name is "final"; a container staged as quaro_staged_r therefore
  // shows up later as "put r.gpkg quaro_staged_r>final".
  std::vector<host::StagedTable> StagedTables() const override { return {{staged_, "final"}}; }
  std::uintmax_t RoomToPutInPlace() const override { return 4096; }
  void DropStaged() override { calls_.push_back("drop staged " + fs::path(path_).filename().string()); }
  bool Made() const override { return false; }

 private:
  std::string path_;
  std::string staged_;
  std::vector<std::string>& calls_;
  bool failCommit_;
};

// Gives each test its own temporary output folder and a factory that logs its calls. out_ is
// initialised from dir_, so dir_ must stay declared before it.
class StagedCommit : public ::testing::Test {
 protected:
  StagedCommit() { fs::create_directories(out_); }
  // Claims an output in out_ through the shared factory. The result is null when another staging
  // holds the output; otherwise the claim lasts as long as the returned object. Anything an
  // earlier run left behind is dealt with inside this call.
  std::unique_ptr<OutputStaging> Claim(const std::string& output = "r.shp", const std::string& layer = "r") {
    return OutputStaging::Claim(out_.string(), output, layer, factory_);
  }
  // Where the staging of an output keeps its files, a folder inside out_. Tests use it to plant
  // the leftovers of a killed run and to look for the journal.
  fs::path Staging(const std::string& output = "r.shp") const { return out_ / StagingFolderName(output); }

  test::TempDir dir_;
  fs::path out_ = dir_ / "out";
  test::StagedTablesFactory factory_;
};

TEST_F(StagedCommit, CommitPutsTheNewFilesInPlaceAndTheOldResultsOtherFilesGo) {
  const std::map<std::string, std::string> earlier{
      {"r.shp", "old"}, {"r.shx", "old"}, {"r.dbf", "old"},         {"r.prj", "old"},
      {"r.cpg", "old"}, {"r.qix", "old"}, {"r.sbn", "old"},         {"r.sbx", "old"},
      {"r.shp.aux.xml", "old"}, {"r.prm", "old"}, {"r.run.json", "old"}, {"notes.txt", "the user's"}};
  for (const auto& [name, bytes] : earlier) test::WriteFile(out_ / name, bytes);
  // A second folder, outside out_, for a file that the run writes somewhere other than beside its
  // result.
  const fs::path tables = dir_ / "tables";
  fs::create_directories(tables);
  {
    // The inner scope ends the staging before the folders are compared, so the checks see what
    // remains once the claim is gone.
    std::unique_ptr<OutputStaging> staging = Claim();
    ASSERT_NE(staging, nullptr);
    for (const char* name : {"r.shp", "r.shx", "r.dbf", "r.prj", "r.prm", "r.met", "r.lyr", "r.qml", "r.run.json"})
      test::WriteFile(fs::path(staging->Folder()) / name, std::string("new ") + name);
    // StageFile takes the final path and returns the path to write to for now; the commit then
    // brings the file to the final one.
    test::WriteFile(staging->StageFile((tables / "classes.csv").string()), "new classes");
    // Both containers are null because this result consists of files only.
    staging->Commit(nullptr, nullptr);
  }
  // The old .cpg, .qix, .sbn, .sbx and .shp.aux.xml files have no new counterpart and must vanish,
  // or they would describe data that has been replaced. The .met, .lyr and .qml files are new, and
  // notes.txt stays because it does not belong to the result.
  std::map<std::string, std::string> expected{{"notes.txt", "the user's"}};
  for (const char* name : {"r.shp", "r.shx", "r.dbf", "r.prj", "r.prm", "r.met", "r.lyr", "r.qml", "r.run.json"})
    expected[name] = std::string("new ") + name;
  EXPECT_EQ(test::FolderBytes(out_), expected);
  EXPECT_EQ(test::FolderBytes(tables), (std::map<std::string, std::string>{{"classes.csv", "new classes"}}));
}

TEST_F(StagedCommit, AFailedCommitOfTheTablesLeavesTheEarlierResultAsItWas) {
  test::WriteFile(out_ / "r.gpkg.r.prm", "old");
  const fs::path other = dir_ / "other.gpkg";
  {
    std::unique_ptr<OutputStaging> staging = Claim("r.gpkg");
    test::WriteFile(fs::path(staging->Folder()) / "r.gpkg.r.prm", "new");
    // The class table goes to a different GeoPackage than the result, so there are two separate
    // commits and the first can succeed while the second fails.
    FakeContainer classes(other.string(), "quaro_staged_c", factory_.calls);
    FakeContainer result((out_ / "r.gpkg").string(), "quaro_staged_r", factory_.calls, true);
    EXPECT_THROW(staging->Commit(&result, &classes), Error);
  }
  // The class table's committed staged table goes again; nothing moved.
  EXPECT_EQ(factory_.calls, (std::vector<std::string>{"commit other.gpkg", "commit r.gpkg", "drop staged other.gpkg"}));
  EXPECT_EQ(test::FolderBytes(out_), (std::map<std::string, std::string>{{"r.gpkg.r.prm", "old"}}));
}

TEST_F(StagedCommit, ACommitThatCannotBeCompletedNowIsCompletedByTheNextStart) {
  test::WriteFile(out_ / "r.gpkg.r.prm", "old");
  // Makes the first put fail and lets the next one through, which is why the expected calls end
  // with the same put twice: once from the commit and once from the next start.
  factory_.failPuts = 1;
  {
    std::unique_ptr<OutputStaging> staging = Claim("r.gpkg");
    test::WriteFile(fs::path(staging->Folder()) / "r.gpkg.r.prm", "new");
    FakeContainer result((out_ / "r.gpkg").string(), "quaro_staged_r", factory_.calls);
    // A try block instead of EXPECT_THROW, because the text matters too: it has to tell the user
    // that the next run finishes the work.
    try {
      staging->Commit(&result, nullptr);
      ADD_FAILURE() << "the commit went through";
    } catch (const Error& error) {
      EXPECT_NE(error.description().find("the next run on this output completes"), std::string::npos)
          << error.description();
    }
  }
  // Decided: the files beside the layer are in place, the layer is not yet.
  EXPECT_EQ(test::ReadFile(out_ / "r.gpkg.r.prm"), "new");
  // The journal must outlive the failed commit, since it is what tells the next start which tables
  // are still to be put in place.
  EXPECT_TRUE(fs::exists(Staging("r.gpkg") / "~journal"));
  // This claim completes the pending commit before it returns. The returned object is a temporary,
  // so the output is free again after this line.
  EXPECT_NE(Claim("r.gpkg"), nullptr);
  EXPECT_EQ(factory_.calls,
            (std::vector<std::string>{"commit r.gpkg", "put r.gpkg quaro_staged_r>final", "put r.gpkg quaro_staged_r>final"}));
  EXPECT_EQ(test::FolderBytes(out_), (std::map<std::string, std::string>{{"r.gpkg.r.prm", "new"}}));
}

TEST_F(StagedCommit, AStartAfterAKillCompletesWhatWasDecidedAndUndoesTheRest) {
  // The plan is text with tab-separated fields. A "tables" line gives the GeoPackage, the staged
  // name and the final name; a "move" line gives the file in the staging folder and its
  // destination. The last line is "end".
  const std::string table = "tables\t" + (out_ / "other.gpkg").string() + "\tquaro_staged_c\tclasses\n";
  const std::string move = "move\tr.shp\t" + (out_ / "r.shp").string() + "\n";
  const std::string plan = "quaro commit 1\n" + table + move + "end\n";
  // The file found in the staging folder decides the outcome. With ~prepared, whole or cut in
  // half, nothing was decided and the old r.shp stays; with ~journal the plan is carried out and
  // r.shp becomes "new". The ~opened file lists GeoPackages to clean up: one marked "open" loses
  // its staged table, one marked "made" is dropped as the run's own creation.
  struct Case {
    const char* what;
    std::map<std::string, std::string> left;  // in the staging folder
    std::string shp;                          // r.shp after the start
    std::vector<std::string> calls;
  } cases[] = {
      {"killed while writing", {{"r.shp", "new"}}, "old", {}},
      {"killed while writing its plan", {{"r.shp", "new"}, {"~prepared", plan.substr(0, plan.size() / 2)}}, "old", {}},
      {"killed with its tables committed, undecided",
       {{"r.shp", "new"}, {"~prepared", plan}, {"~opened", "open\t" + (out_ / "other.gpkg").string() + "\n"}},
       "old",
       {"drop other.gpkg quaro_staged_c", "drop other.gpkg"}},
      {"killed in a GeoPackage it made", {{"~opened", "made\t" + (out_ / "fresh.gpkg").string() + "\n"}}, "old",
       {"drop made fresh.gpkg"}},
      {"killed in its commit", {{"r.shp", "new"}, {"~journal", plan}}, "new", {"put other.gpkg quaro_staged_c>classes"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row starts again from the old result and an empty call list, because the folder and the
    // factory are shared by all rows.
    test::WriteFile(out_ / "r.shp", "old");
    fs::create_directories(Staging());
    for (const auto& [name, bytes] : c.left) test::WriteFile(Staging() / name, bytes);
    factory_.calls.clear();
    // The start must succeed whatever was left behind. The claim ends with this statement, so the
    // next row can claim the same output.
    EXPECT_NE(Claim(), nullptr);
    EXPECT_EQ(test::FolderBytes(out_), (std::map<std::string, std::string>{{"r.shp", c.shp}}));
    EXPECT_EQ(factory_.calls, c.calls);
  }
}

TEST_F(StagedCommit, AnOutputIsStagedByOneRunAtATime) {
  std::unique_ptr<OutputStaging> first = Claim("r.gpkg", "one");
  ASSERT_NE(first, nullptr);
  // Another layer of the same GeoPackage is the same output.
  EXPECT_EQ(Claim("r.gpkg", "two"), nullptr);
  EXPECT_NE(Claim("other.shp"), nullptr);
  // Destroying the staging is what gives up the claim; without this the last claim would return
  // null like the one above.
  first.reset();
  EXPECT_NE(Claim("r.gpkg", "two"), nullptr);
}

}  // namespace
}  // namespace quaro::engine
