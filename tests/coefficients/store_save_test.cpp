/*
 * Checks that a save either replaces the whole store or leaves the old bytes in place, and that it
 * cleans up its temporary file. An Installation writes a small old store and keeps its bytes; a
 * test then saves under some obstacle, or kills the save midway, and compares the bytes and the
 * number of entries in etc. Where a file-size limit or a kill signal is needed, a forked child
 * takes it, so the test process is not touched.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "coefficients/coefficient_store.h"
#include "coefficients/replace_file.h"
#include "coefficients/store_layout.h"
#include "coefficients/store_session.h"
#include "coefficient_test_support.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"

namespace quaro::coefficients {
namespace {

namespace fs = std::filesystem;
using test::MakeClass;

// Twenty sets of twenty classes each, far more than the 512 bytes the full-disk test allows and
// easy to tell from the one-set store of Installation.
clsISModelProperties BigDocument() {
  clsISModelProperties props;
  for (int s = 0; s < 20; ++s) {
    clsISLCDef def = test::MakeSet("Set " + std::to_string(s), {});
    for (int c = 0; c < 20; ++c) def.LCClasses().Add(MakeClass(c, "class " + std::to_string(c), 90, 50.5f, 10));
    props.ISLCDefs().Add(std::move(def));
  }
  return props;
}

// An installation folder whose etc/isprops.xml holds one small set.
struct Installation {
  // etc and store are initialised from the members above them, so the order of declaration
  // matters.
  quaro::test::TempDir dir;
  fs::path etc = dir / "etc";
  fs::path store = etc / "isprops.xml";
  std::string oldBytes;

  Installation() {
    fs::create_directories(etc);
    clsISModelProperties old;
    old.ISLCDefs().Add(test::MakeSet("Old", {MakeClass(1, "old class", 1, 2, 3)}));
    EXPECT_TRUE(PutISModelProperties(old, store));
    oldBytes = quaro::test::ReadFile(store);
  }
  // Counts hidden entries too, so a leftover temporary or lock file shows up as a second entry.
  std::size_t FilesInEtc() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(etc), fs::directory_iterator()));
  }
};

TEST(StoreSaving, ReadOnlyFolderReportsTheFailureAndLeavesTheOldStore) {
  // Root writes regardless of permission bits, so the test reruns itself as an unprivileged user
  // and takes over that child's result.
  if (quaro::test::RunningAsRoot()) {
    const quaro::test::ChildResult child = quaro::test::RerunAsNobody();
    EXPECT_EQ(child.exitCode, 0) << child.out << child.err;
    return;
  }
  Installation install;
  // Without write permission on the folder no file can be created or renamed in it, while the
  // store itself can still be opened and read.
  fs::permissions(install.etc, fs::perms::owner_read | fs::perms::owner_exec);
  bool saved = true;
  // Through a session too: no lock file can be made there, and the failure
  // is the save's own, not the lock's.
  StoreSession session(install.store);
  clsISModelProperties document;
  StoreSave checked = StoreSave::Saved;
  auto reports = test::ReportsOf([&] {
    saved = PutISModelProperties(BigDocument(), install.store);
    session.HoldLock();
    ASSERT_TRUE(session.Load(document));
    document.ISLCDefs().Add(test::MakeSet("New", {}));
    checked = session.Save(document);
  });
  // Given back before any check can end the test, since the temporary folder could not be emptied
  // otherwise.
  fs::permissions(install.etc, fs::perms::owner_all);
  EXPECT_FALSE(saved);
  EXPECT_EQ(checked, StoreSave::Failed);
  // One report from the direct save and one from the session's; HoldLock and Load added none.
  ASSERT_EQ(reports.size(), 2u);
  for (const std::string& report : reports) {
    EXPECT_NE(report.find("\tPutISModelProperties basUtil \r\n"), std::string::npos) << report;
    EXPECT_NE(report.find("\t70\r\n"), std::string::npos) << report;
  }
  EXPECT_EQ(quaro::test::ReadFile(install.store), install.oldBytes);
  EXPECT_EQ(install.FilesInEtc(), 1u);
}

TEST(StoreSaving, FullDiskLeavesTheOldStoreByteForByte) {
  Installation install;
  // The file-size limit stands in for a full disk, also for root; the child
  // process keeps the limit away from the rest of the suite.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Going over the limit would otherwise kill the child by SIGXFSZ; with the signal ignored, the
    // write fails with an error the save can handle.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{512, 512};
    setrlimit(RLIMIT_FSIZE, &limit);
    bool saved = PutISModelProperties(BigDocument(), install.store);
    // _exit runs no destructors, so the child does not delete the folder it shares with the
    // parent. Status 0 means that the save failed, as wanted.
    _exit(saved ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the save did not report failure";
  EXPECT_EQ(quaro::test::ReadFile(install.store), install.oldBytes);
  EXPECT_EQ(install.FilesInEtc(), 1u) << "the temporary file was left behind";
}

TEST(StoreSaving, StorePathThatIsAFolderFailsAndLeavesNoTemporaryFile) {
  Installation install;
  // A file cannot be renamed over a folder, so this save must fail even though etc is writable.
  fs::path folder = install.etc / "blocked.xml";
  fs::create_directory(folder);
  quaro::test::WriteFile(folder / "keep", "x");
  bool saved = true;
  auto reports = test::ReportsOf([&] { saved = PutISModelProperties(BigDocument(), folder); });
  EXPECT_FALSE(saved);
  EXPECT_EQ(reports.size(), 1u);
  EXPECT_EQ(quaro::test::ReadFile(folder / "keep"), "x");
  EXPECT_EQ(install.FilesInEtc(), 2u);
}

TEST(StoreSaving, ReplacementKeepsTheStorePermissionsAndContentIsNew) {
  Installation install;
  fs::permissions(install.store, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_TRUE(PutISModelProperties(BigDocument(), install.store));
  EXPECT_EQ(fs::status(install.store).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  clsISModelProperties back;
  ASSERT_TRUE(GetISModelProperties(back, install.store));
  EXPECT_EQ(back.ISLCDefs().Count(), 20);
  EXPECT_EQ(install.FilesInEtc(), 1u);
}

TEST(StoreSaving, StoreThatIsALinkIsReplacedWhereItLivesAndStaysALink) {
  Installation install;
  fs::path real = install.dir / "shared.xml";
  fs::rename(install.store, real);
  fs::create_symlink(real, install.store);
  ASSERT_TRUE(PutISModelProperties(BigDocument(), install.store));
  // The link must survive: a rename over the link's own path would have put a plain file there and
  // left shared.xml old.
  EXPECT_TRUE(fs::is_symlink(install.store));
  clsISModelProperties back;
  ASSERT_TRUE(GetISModelProperties(back, real));
  EXPECT_EQ(back.ISLCDefs().Count(), 20);
}

// The rename would replace a read-only file as easily as a writable one.
TEST(StoreSaving, ReadOnlyStoreFileInAWritableFolderIsRefusedAndLeftAsItIs) {
  if (quaro::test::RunningAsRoot()) {
    const quaro::test::ChildResult child = quaro::test::RerunAsNobody();
    EXPECT_EQ(child.exitCode, 0) << child.out << child.err;
    return;
  }
  Installation install;
  const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read;
  fs::permissions(install.store, readOnly);
  bool saved = true;
  // The stamp is of the store as it stands, so the second save is expected to answer Failed
  // because of the permissions, and not Changed.
  StoreStamp stamp = CurrentStoreStamp(install.store);
  StoreSave checked = StoreSave::Saved;
  auto reports = test::ReportsOf([&] {
    saved = PutISModelProperties(BigDocument(), install.store);
    checked = PutISModelProperties(BigDocument(), install.store, stamp);
  });
  EXPECT_FALSE(saved);
  EXPECT_EQ(checked, StoreSave::Failed);
  ASSERT_EQ(reports.size(), 2u);
  for (const std::string& report : reports) {
    EXPECT_NE(report.find("\tPutISModelProperties basUtil \r\n"), std::string::npos) << report;
    EXPECT_NE(report.find("\t70\r\n"), std::string::npos) << report;
  }
  EXPECT_EQ(quaro::test::ReadFile(install.store), install.oldBytes);
  EXPECT_EQ(fs::status(install.store).permissions() & fs::perms::all, readOnly);
  EXPECT_EQ(install.FilesInEtc(), 1u);
}

// A save killed between writing its temporary file and renaming it; the
// next save clears the leftover, and only that.
TEST(StoreSaving, TemporaryFileOfAKilledSaveIsRemovedAtTheNextSave) {
  Installation install;
  const std::string bigStore = LayOutStore(BigDocument().XML());
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The callback runs once the temporary file is written and before the rename, so the child
    // dies with both files in place. SIGKILL cannot be caught, so no cleanup runs.
    ReplaceFileContent(install.store, bigStore, [](const fs::path&) {
      raise(SIGKILL);
      return true;
    });
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_EQ(install.FilesInEtc(), 2u) << "the killed save left its temporary file";

  // Beside it: a save still at work (its file locked), one that has only
  // just created its file, and files that merely look alike.
  const fs::path live = install.etc / ".isprops.xml.Live01";
  quaro::test::WriteFile(live, "being written");
  // The flock lock belongs to the open file, not to the process, so the save below meets it even
  // though the same process holds it.
  int liveFd = open(live.c_str(), O_RDONLY);
  ASSERT_EQ(flock(liveFd, LOCK_EX), 0);
  quaro::test::WriteFile(install.etc / ".isprops.xml.Fresh1", "");
  quaro::test::WriteFile(install.etc / ".isprops.xml.bak", "keep");
  // Its ending has five characters, where the names taken for temporary files here have six, like
  // Live01 and Stale1.
  quaro::test::WriteFile(install.etc / ".isprops.xml.Short", "keep");
  quaro::test::WriteFile(install.etc / ".other.xml.Abc123", "keep");
  // An empty one of an hour ago was never going to be written.
  const fs::path stale = install.etc / ".isprops.xml.Stale1";
  quaro::test::WriteFile(stale, "");
  const timespec hourAgo[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, stale.c_str(), hourAgo, 0), 0);

  ASSERT_TRUE(PutISModelProperties(BigDocument(), install.store));
  close(liveFd);
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(install.etc)) left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  // Gone are the killed save's file and Stale1. Uppercase sorts before lowercase, hence
  // .isprops.xml.bak comes after .isprops.xml.Short.
  EXPECT_EQ(left, (std::vector<std::string>{".isprops.xml.Fresh1", ".isprops.xml.Live01", ".isprops.xml.Short",
                                            ".isprops.xml.bak", ".other.xml.Abc123", "isprops.xml"}));
  EXPECT_EQ(quaro::test::ReadFile(install.store), bigStore);
}

// A control character (tab aside) is written as a character reference that
// XML readers refuse; bytes that are no UTF-8 make the file unreadable.
TEST(StoreSaving, NameTheStoreCannotCarryIsRefusedAndTabIsKept) {
  // The last one is the valid UTF-8 form of U+009F, a control character above the ASCII range; the
  // one before it is not UTF-8 at all.
  const std::string refused[] = {"Bell\x07", "Escape\x1b", "Line\nfeed", "Not UTF-8 \xE9t\xE9", "C1 \xC2\x9F"};
  for (const std::string& name : refused) {
    // Each name is tried once as a class name and once as a set name, from a fresh store.
    for (bool asSetName : {false, true}) {
      SCOPED_TRACE(name);
      Installation install;
      clsISModelProperties props;
      props.ISLCDefs().Add(test::MakeSet(asSetName ? name : "S", {MakeClass(1, asSetName ? "c" : name, 1, 1, 1)}));
      bool saved = true;
      auto reports = test::ReportsOf([&] { saved = PutISModelProperties(props, install.store); });
      EXPECT_FALSE(saved);
      EXPECT_EQ(reports.size(), 1u);
      EXPECT_EQ(quaro::test::ReadFile(install.store), install.oldBytes);
    }
  }
  Installation install;
  clsISModelProperties props;
  props.ISLCDefs().Add(test::MakeSet("S", {MakeClass(1, "Tab\there", 1, 1, 1)}));
  ASSERT_TRUE(PutISModelProperties(props, install.store));
  EXPECT_EQ(test::ReadBack(install.store).ISLCDefs().Item(1).LCClasses().Item(1).LCName(), "Tab\there");
}

}  // namespace
}  // namespace quaro::coefficients
