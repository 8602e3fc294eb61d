#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "coefficients/coefficient_store.h"
#include "coefficient_test_support.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"

namespace quaro::coefficients {
namespace {

namespace fs = std::filesystem;
using test::MakeClass;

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
  std::size_t FilesInEtc() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(etc), fs::directory_iterator()));
  }
};

TEST(StoreSaving, ReadOnlyFolderReportsTheFailureAndLeavesTheOldStore) {
  if (quaro::test::RunningAsRoot()) {
    const quaro::test::ChildResult child = quaro::test::RerunAsNobody();
    EXPECT_EQ(child.exitCode, 0) << child.out << child.err;
    return;
  }
  Installation install;
  fs::permissions(install.etc, fs::perms::owner_read | fs::perms::owner_exec);
  bool saved = true;
  auto reports = test::ReportsOf([&] { saved = PutISModelProperties(BigDocument(), install.store); });
  fs::permissions(install.etc, fs::perms::owner_all);
  EXPECT_FALSE(saved);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("\tPutISModelProperties basUtil \r\n"), std::string::npos) << reports[0];
  EXPECT_NE(reports[0].find("\t70\r\n"), std::string::npos) << reports[0];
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
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{512, 512};
    setrlimit(RLIMIT_FSIZE, &limit);
    bool saved = PutISModelProperties(BigDocument(), install.store);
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
  EXPECT_TRUE(fs::is_symlink(install.store));
  clsISModelProperties back;
  ASSERT_TRUE(GetISModelProperties(back, real));
  EXPECT_EQ(back.ISLCDefs().Count(), 20);
}

}  // namespace
}  // namespace quaro::coefficients
