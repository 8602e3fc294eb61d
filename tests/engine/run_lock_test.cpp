/*
 * Covers the two pieces that guard a temp folder: engine::RunLock, which lets one holder at a time
 * into a folder, and engine::EmptyFolder, which clears a folder but spares the names it is given.
 * They meet in the lock's file, which has to survive the clearing. The link tests put a file
 * outside the folder and check that it is still there afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/run_lock.h"
#include "engine/temp_folder.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"
#include "util/error.h"

namespace quaro::test {
namespace {

namespace fs = std::filesystem;

TEST(RunLock, OneHolderAtATimeAndNoFileLeftBehind) {
  TempDir dir;
  auto first = engine::RunLock::TryAcquire(dir.path().string());
  ASSERT_TRUE(first);
  EXPECT_FALSE(engine::RunLock::TryAcquire(dir.path().string()));
  first.reset();
  // Releasing the lock also deletes its file, so an unlocked folder is left as it was found.
  EXPECT_TRUE(fs::is_empty(dir.path()));
  EXPECT_TRUE(engine::RunLock::TryAcquire(dir.path().string()));
  // A folder that does not exist gives an empty result, just as a held lock does, and no
  // exception.
  EXPECT_FALSE(engine::RunLock::TryAcquire((dir / "missing").string()));
}

TEST(EmptyFolder, RemovesLinksWithoutFollowingThemAndKeepsTheLock) {
  TempDir dir;
  const fs::path temp = dir / "temp";
  const fs::path outside = dir / "user";
  fs::create_directories(temp / "tmpZone" / "inner");
  fs::create_directories(outside);
  WriteFile(outside / "precious.shp", "x");
  WriteFile(temp / "areaTemp.dbf", "x");
  WriteFile(temp / "tmpZone" / "inner" / "w001001.adf", "x");
  WriteFile(temp / engine::kRunLockFileName, "");
  fs::create_directory_symlink(outside, temp / "link_to_user");
  fs::create_symlink(outside / "precious.shp", temp / "file_link.shp");

  engine::EmptyFolder(temp.string(), {engine::kRunLockFileName});

  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(temp)) left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, (std::vector<std::string>{engine::kRunLockFileName}));
  EXPECT_TRUE(fs::exists(outside / "precious.shp"));
}

TEST(EmptyFolder, ATempThatIsALinkIsLeftAlone) {
  TempDir dir;
  const fs::path outside = dir / "user";
  fs::create_directories(outside);
  WriteFile(outside / "precious.shp", "x");
  fs::create_directory_symlink(outside, dir / "temp");
  EXPECT_FALSE(engine::IsPlainFolder((dir / "temp").string()));
  // With temp itself a link, clearing it would delete the contents of its target, so the call
  // throws instead.
  EXPECT_THROW(engine::EmptyFolder((dir / "temp").string(), {}), Error);
  EXPECT_TRUE(fs::exists(outside / "precious.shp"));
}

}  // namespace
}  // namespace quaro::test
