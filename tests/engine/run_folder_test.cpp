/*
 * Covers how engine::RunFolder gives each output a working folder of its own under a shared base,
 * and how engine::DefaultRunBase picks that base. A claim ties the folder to the life of the
 * returned object: while it is held, a second claim on the same output comes back empty, and
 * resetting it ends the run. Cleaning up after earlier runs is part of the next Claim on the same
 * base, so the order of claims and resets in these tests matters.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "engine/run_folder.h"
#include "engine/run_lock.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"
#include "util/error.h"

namespace quaro::test {
namespace {

namespace fs = std::filesystem;

TEST(RunFolder, OneRunPerOutputAndRunsOnOtherOutputsBesideIt) {
  TempDir dir;
  const std::string base = (dir / "runs").string();
  auto first = engine::RunFolder::Claim(base, (dir / "a.shp").string());
  ASSERT_TRUE(first);
  EXPECT_TRUE(fs::is_directory(fs::path(first->Path()) / "temp"));
  // Masking with perms::all drops the set-id and sticky bits, which a folder may inherit from its
  // parent; what remains must be exactly 0700.
  EXPECT_EQ(fs::status(base).permissions() & fs::perms::all, fs::perms::owner_all);

  EXPECT_FALSE(engine::RunFolder::Claim(base, (dir / "a.shp").string())) << "a second run on the same output";
  // The folder "x" does not exist, so the two spellings have to be matched without every component
  // of the path being there.
  EXPECT_FALSE(engine::RunFolder::Claim(base, (dir / "x" / ".." / "a.shp").string()))
      << "the same output, spelled another way";
  auto other = engine::RunFolder::Claim(base, (dir / "b.shp").string());
  ASSERT_TRUE(other) << "a run on another output";
  EXPECT_NE(other->Path(), first->Path());
  EXPECT_TRUE(fs::exists(first->Path())) << "the other start left the live run's folder alone";

  // Copied before the reset, since the path can't be asked of a claim that is gone.
  const std::string firstPath = first->Path();
  first.reset();
  EXPECT_FALSE(fs::exists(firstPath)) << "the folder goes with its run";
  EXPECT_TRUE(engine::RunFolder::Claim(base, (dir / "a.shp").string())) << "the output is free again";
}

TEST(RunFolder, FoldersOfDeadOrKeptRunsGoWithTheNextStart) {
  TempDir dir;
  const std::string base = (dir / "runs").string();
  fs::create_directories(base);
  // create_directories leaves the mode to the umask, so the base gets the owner-only mode that the
  // first test expects of a base made by Claim.
  fs::permissions(base, fs::perms::owner_all);
  // A run killed mid-way: its lock file free, its tables left.
  const fs::path dead = fs::path(base) / "run-0123456789abcdef";
  fs::create_directories(dead / "temp" / "tmpZone");
  WriteFile(dead / engine::kRunLockFileName, "");
  WriteFile(dead / "temp" / "areaTemp.dbf", "x");
  // One that died before it made its lock file.
  fs::create_directories(fs::path(base) / "run-fedcba9876543210" / "temp");
  // Something else of the user's in the folder stays.
  WriteFile(fs::path(base) / "notes.txt", "mine");

  auto kept = engine::RunFolder::Claim(base, (dir / "kept.shp").string());
  ASSERT_TRUE(kept);
  const std::string keptPath = kept->Path();
  WriteFile(fs::path(keptPath) / "temp" / "areaTab.dbf", "x");
  // Keep has to come before the reset: the reset ends the run and would otherwise take the folder
  // with it.
  kept->Keep();
  kept.reset();
  EXPECT_TRUE(fs::exists(fs::path(keptPath) / "temp" / "areaTab.dbf")) << "a kept folder stays after its run";
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_FALSE(fs::exists(fs::path(base) / "run-fedcba9876543210"));

  auto next = engine::RunFolder::Claim(base, (dir / "next.shp").string());
  ASSERT_TRUE(next);
  EXPECT_FALSE(fs::exists(keptPath)) << "the next start removes a kept folder";
  EXPECT_EQ(ReadFile(fs::path(base) / "notes.txt"), "mine");
  int entries = 0;
  // The comparison adds 1 for every entry but notes.txt, so a leftover folder of any name raises
  // the count above 1.
  for (const auto& entry : fs::directory_iterator(base)) entries += entry.path().filename() != "notes.txt";
  EXPECT_EQ(entries, 1) << "only the live run's folder is left";
}

TEST(RunFolder, BaseThatIsALinkOrNotAFolderIsRefused) {
  TempDir dir;
  fs::create_directories(dir / "elsewhere");
  fs::create_directory_symlink(dir / "elsewhere", dir / "link");
  EXPECT_THROW(engine::RunFolder::Claim((dir / "link").string(), (dir / "a.shp").string()), Error);
  WriteFile(dir / "file", "x");
  EXPECT_THROW(engine::RunFolder::Claim((dir / "file").string(), (dir / "a.shp").string()), Error);
  // The refusal has to come before anything is created through the link, or its target would no
  // longer be empty.
  EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));
}

TEST(DefaultRunBase, RuntimeFolderWhenThereIsOneElseTheTemporaryFolder) {
  TempDir runtime;
  const std::string ownTemp = (fs::temp_directory_path() / ("quaro-" + std::to_string(geteuid()))).string();
  struct Case {
    const char* name;
    std::string runtimeDir;
    std::string expected;
  };
  // The folder counts when its path is absolute and it exists; "gone" is absolute but was not
  // created, so it falls back like the relative one.
  for (const Case& c : {Case{"an absolute runtime folder", runtime.path().string(), (runtime / "quaro").string()},
                        Case{"unset", "", ownTemp},
                        Case{"relative", "run/user", ownTemp},
                        Case{"missing", (runtime / "gone").string(), ownTemp}}) {
    const std::map<std::string, std::string> environment{{"XDG_RUNTIME_DIR", c.runtimeDir}};
    // Stands in for the process environment, so the machine's own XDG_RUNTIME_DIR has no say in
    // the cases.
    const auto lookup = [&environment](const char* name) {
      auto found = environment.find(name);
      return found == environment.end() ? std::string() : found->second;
    };
    EXPECT_EQ(engine::DefaultRunBase(lookup), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace quaro::test
