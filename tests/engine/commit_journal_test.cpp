// The journal that puts a staged result in place: read back as written,
// refused when cut short, and taken step by step so that a commit cut at
// any step ends the same as one that ran through.

#include "engine/commit_journal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "staged_tables_fake.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"
#include "util/error.h"

namespace quaro::engine {
namespace {

namespace fs = std::filesystem;

TEST(CommitJournal, PlanReadsBackWhateverItsPathsHoldAndACutJournalIsNoPlan) {
  CommitPlan plan;
  plan.steps.push_back({CommitStep::Kind::Tables, "", "/out/other 1.gpkg", {{"quaro_staged_1", "classes\ttab"}}});
  plan.steps.push_back({CommitStep::Kind::Move, "r.dbf", "/out/100%\n\rr.dbf", {}});
  plan.steps.push_back({CommitStep::Kind::Remove, "", "/out/r.qix", {}});
  plan.steps.push_back({CommitStep::Kind::Move, "r.shp", "/out/Grüße.shp", {}});
  plan.madeContainers = {"/out/other 1.gpkg"};
  const std::string text = CommitPlanText(plan);
  EXPECT_EQ(ParseCommitPlan(text), plan);
  // A journal is written whole before it counts: any shorter text is none.
  for (std::size_t length = 0; length < text.size(); ++length) {
    EXPECT_EQ(ParseCommitPlan(text.substr(0, length)), std::nullopt) << length;
  }
  EXPECT_EQ(ParseCommitPlan("quaro commit 1\nmove\tonly-one-field\nend\n"), std::nullopt);
}

TEST(CommitJournal, OpenedContainersReadBackAndALineCutShortNamesNone) {
  const std::vector<OpenedContainer> opened{{"/out/a.gpkg", true}, {"/out/b\t.gpkg", false}};
  const std::string text = OpenedContainersText(opened);
  EXPECT_EQ(ParseOpenedContainers(text), opened);
  EXPECT_EQ(ParseOpenedContainers(text.substr(0, text.size() - 3)),
            (std::vector<OpenedContainer>{{"/out/a.gpkg", true}}));
}

TEST(CommitJournal, ACommitCutAfterAnyStepEndsAsOneThatRanThrough) {
  // Old result: r.shp, r.dbf, r.qix (an index the new one lacks); new: r.shp,
  // r.dbf and a class table elsewhere, and a GeoPackage's tables.
  for (std::size_t cut = 0; cut <= 5; ++cut) {
    SCOPED_TRACE(cut);
    test::TempDir dir;
    const fs::path out = dir / "out";
    const fs::path staging = dir / "staging";
    const fs::path elsewhere = dir / "tables";
    for (const fs::path& folder : {out, staging, elsewhere}) fs::create_directories(folder);
    test::WriteFile(out / "r.shp", "old shp");
    test::WriteFile(out / "r.dbf", "old dbf");
    test::WriteFile(out / "r.qix", "old index");
    test::WriteFile(staging / "r.dbf", "new dbf");
    test::WriteFile(staging / "r.shp", "new shp");
    test::WriteFile(staging / "~further-0.csv", "new classes");
    CommitPlan plan;
    plan.steps.push_back({CommitStep::Kind::Move, "~further-0.csv", (elsewhere / "classes.csv").string(), {}});
    plan.steps.push_back({CommitStep::Kind::Move, "r.dbf", (out / "r.dbf").string(), {}});
    plan.steps.push_back({CommitStep::Kind::Remove, "", (out / "r.qix").string(), {}});
    plan.steps.push_back({CommitStep::Kind::Tables, "", "/out/r.gpkg", {{"quaro_staged_1", "r"}}});
    plan.steps.push_back({CommitStep::Kind::Move, "r.shp", (out / "r.shp").string(), {}});
    const int folder = ::open(staging.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    test::StagedTablesFactory factory;
    // The first `cut` steps taken by a run that was then killed...
    CommitPlan taken;
    taken.steps.assign(plan.steps.begin(), plan.steps.begin() + static_cast<std::ptrdiff_t>(cut));
    RollForward(taken, folder, factory);
    // ...and the whole journal by the start after it, twice over.
    RollForward(plan, folder, factory);
    RollForward(plan, folder, factory);
    ::close(folder);
    EXPECT_EQ(test::FolderBytes(out), (std::map<std::string, std::string>{{"r.dbf", "new dbf"}, {"r.shp", "new shp"}}));
    EXPECT_EQ(test::FolderBytes(elsewhere), (std::map<std::string, std::string>{{"classes.csv", "new classes"}}));
    EXPECT_TRUE(test::FolderBytes(staging).empty());
    // The host finds tables put in place already and passes over them.
    EXPECT_EQ(factory.calls.back(), "put r.gpkg quaro_staged_1>r");
  }
}

TEST(CommitJournal, AMoveToAFolderThatIsGoneIsAnErrorNotAStepTaken) {
  test::TempDir dir;
  test::WriteFile(dir / "r.shp", "new");
  CommitPlan plan;
  plan.steps.push_back({CommitStep::Kind::Move, "r.shp", (dir / "gone" / "r.shp").string(), {}});
  const int folder = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  test::StagedTablesFactory factory;
  EXPECT_THROW(RollForward(plan, folder, factory), Error);
  ::close(folder);
  EXPECT_EQ(test::ReadFile(dir / "r.shp"), "new");
}

TEST(CommitJournal, UndoingAPlanDropsItsStagedTablesAndTheGeoPackagesItMade) {
  CommitPlan plan;
  plan.steps.push_back({CommitStep::Kind::Tables, "", "/out/other.gpkg", {{"quaro_staged_1", "classes"}}});
  plan.steps.push_back({CommitStep::Kind::Move, "r.shp", "/out/r.shp", {}});
  plan.steps.push_back({CommitStep::Kind::Tables, "", "/out/r.gpkg", {{"quaro_staged_2", "r"}, {"quaro_staged_3", "t"}}});
  plan.madeContainers = {"/out/r.gpkg", "/out/fresh.gpkg"};
  test::StagedTablesFactory factory;
  RollBack(plan, factory);
  EXPECT_EQ(factory.calls, (std::vector<std::string>{"drop other.gpkg quaro_staged_1",
                                                     "drop made r.gpkg quaro_staged_2 quaro_staged_3",
                                                     "drop made fresh.gpkg"}));
}

}  // namespace
}  // namespace quaro::engine
