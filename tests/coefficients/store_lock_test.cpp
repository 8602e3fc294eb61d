// Two programs changing one store take turns: a save waits while another
// change holds the store's lock, and then sees that change instead of
// writing over it; a first copy of an installed store is made once. A lock
// another program keeps too long is named; one whose program was killed
// is free at once.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <thread>

#include "coefficient_test_support.h"
#include "coefficients/store_location.h"
#include "coefficients/store_lock.h"
#include "coefficients/store_session.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"
#include "util/error.h"

namespace quaro::coefficients {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::MakeClass;
using test::MakeSet;
using test::SetNames;

const std::string kOne =
    "<ISModelProperties><ISLCDefs><ISLCDef><LCType>One</LCType></ISLCDef></ISLCDefs></ISModelProperties>";

TEST(StoreLock, ASaveWaitsForAChangeInProgressAndThenSeesItInsteadOfWritingOverIt) {
  quaro::test::TempDir dir;
  const fs::path store = dir / "isprops.xml";
  quaro::test::WriteFile(store, kOne);

  // A command: it holds the lock from its read to its rename.
  std::optional<StoreSession> command(std::in_place, store);
  command->HoldLock();
  clsISModelProperties commandDocument;
  ASSERT_TRUE(command->Load(commandDocument));

  // A window that read the same store and saves meanwhile.
  std::atomic<int> asked{0};
  StoreSession window(store, [&] {
    ++asked;
    return StoreChangedChoice::Cancel;
  });
  clsISModelProperties windowDocument;
  ASSERT_TRUE(window.Load(windowDocument));
  windowDocument.ISLCDefs().Add(MakeSet("From the window", {}));
  std::atomic<bool> commandDone{false};
  std::future<std::pair<StoreSave, bool>> saving = std::async(std::launch::async, [&] {
    StoreSave saved = window.Save(windowDocument);
    return std::make_pair(saved, commandDone.load());
  });
  EXPECT_EQ(saving.wait_for(300ms), std::future_status::timeout) << "the save did not wait for the lock";

  commandDocument.ISLCDefs().Add(MakeSet("From the command", {MakeClass(1, "one", 1, 2, 3)}));
  ASSERT_EQ(command->Save(commandDocument), StoreSave::Saved);
  commandDone = true;
  command.reset();

  auto [saved, afterTheCommand] = saving.get();
  EXPECT_TRUE(afterTheCommand);
  EXPECT_EQ(saved, StoreSave::Changed);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(SetNames(test::ReadBack(store)), (std::vector<std::string>{"One", "From the command"}));
}

TEST(StoreLock, ALockKeptTooLongIsNamedAndOneOfAKilledProgramIsFreeAtOnce) {
  quaro::test::TempDir dir;
  const fs::path store = dir / "isprops.xml";
  quaro::test::WriteFile(store, kOne);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    StoreLock lock(store);
    (void)!write(ready[1], "x", 1);
    pause();
    _exit(0);
  }
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);
  close(ready[1]);

  try {
    StoreLock refused(store, 200ms);
    ADD_FAILURE() << "the lock was taken while another program held it";
  } catch (const Error& error) {
    EXPECT_EQ(error.number(), 75);
    EXPECT_EQ(error.description(), "Path/File access error (the coefficient store '" + store.string() +
                                       "' is being changed by another program, which holds its lock file '" +
                                       (dir / ".isprops.xml.lock").string() + "'; try again once it has finished)");
  }

  kill(holder, SIGKILL);
  int status = 0;
  waitpid(holder, &status, 0);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_NO_THROW(StoreLock taken(store, 1000ms));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms) << "the killed program's lock was waited for";
}

// What a command does on an installation its user can't write, with no
// copy of the store yet: make the copy, read it under the lock, add a set
// and save. Two at once, every round from a fresh installation.
TEST(StoreLock, TwoFirstChangesOfAnInstalledStoreAtOnceBothLand) {
  quaro::test::TempDir dir;
  fs::create_directories(dir / "install" / "etc");
  const fs::path installed = StorePath(dir / "install");
  quaro::test::WriteFile(installed, kOne);
  const auto environment = [&](const char* name) {
    return std::string(name) == "XDG_DATA_HOME" ? (dir / "data").string() : std::string();
  };
  const StoreLocation location({dir / "install", InstallationKind::Shared}, environment);
  const fs::path copy = dir / "data" / "quaro" / "isprops.xml";

  auto change = [&](const std::string& name) {
    StoreSession session(location.PathForChange());
    session.HoldLock();
    clsISModelProperties document;
    if (!session.Load(document)) return false;
    document.ISLCDefs().Add(MakeSet(name, {}));
    return session.Save(document) == StoreSave::Saved;
  };
  for (int round = 1; round <= 20; ++round) {
    SCOPED_TRACE(round);
    fs::remove_all(dir / "data");
    std::future<bool> first = std::async(std::launch::async, change, "First " + std::to_string(round));
    std::future<bool> second = std::async(std::launch::async, change, "Second " + std::to_string(round));
    EXPECT_TRUE(first.get());
    EXPECT_TRUE(second.get());
    std::vector<std::string> names = SetNames(test::ReadBack(copy));
    ASSERT_FALSE(names.empty());
    std::sort(names.begin() + 1, names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"One", "First " + std::to_string(round),
                                                "Second " + std::to_string(round)}));
  }
  EXPECT_EQ(quaro::test::ReadFile(installed), kOne);
}

}  // namespace
}  // namespace quaro::coefficients
