/*
 * Sets the extension's state and reads it back, watching the install folder for what each call
 * does on disk. Writing the state only stores it; reading it while it is 1 makes the temp and
 * output folders, and fails if one can't be made. Each fixture test has its own temporary folder,
 * so folders left by one can't affect another.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "extension/cls_extension.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"
#include "util/error.h"

namespace quaro::ext {
namespace {

namespace fs = std::filesystem;

class ExtensionState : public ::testing::Test {
 protected:
  // Declared before the extension, which takes this path when it is built.
  test::TempDir install;
  clsExtension extension{ExtensionEnvironment{install.path(), nullptr}};

  bool HasFolder(const char* name) const { return fs::is_directory(install / name); }
};

TEST_F(ExtensionState, NamesWhateverTheState) {
  for (int state : {0, 1, 2, 4}) {
    extension.SetState(state);
    EXPECT_EQ(extension.Name(), "QUARO");
    EXPECT_EQ(extension.ProductName(), "Quarolin Tools");
    EXPECT_EQ(extension.Description(), "Extension for estimating area of imperviousness based on land cover.");
  }
}

TEST_F(ExtensionState, ZeroBeforeTheHostSetsItAndNoFolders) {
  EXPECT_EQ(extension.State(), 0);
  EXPECT_FALSE(HasFolder("temp"));
  EXPECT_FALSE(HasFolder("output"));
}

TEST_F(ExtensionState, DisabledOrUnavailableMakesNoFolders) {
  for (int state : {2, 4}) {
    extension.SetState(state);
    EXPECT_EQ(extension.State(), state);
  }
  EXPECT_FALSE(HasFolder("temp"));
  EXPECT_FALSE(HasFolder("output"));
}

TEST_F(ExtensionState, EnabledReadMakesBothFoldersAndRemakesADeletedOne) {
  extension.SetState(1);
  EXPECT_FALSE(HasFolder("temp")) << "writing the state does no work";
  EXPECT_EQ(extension.State(), 1);
  EXPECT_TRUE(HasFolder("temp"));
  EXPECT_TRUE(HasFolder("output"));

  // The file shows that temp is kept as it is: had the folder been emptied or made again, the text
  // would be gone.
  test::WriteFile(install / "temp" / "model_params.txt", "kept");
  fs::remove(install / "output");
  EXPECT_EQ(extension.State(), 1);
  EXPECT_TRUE(HasFolder("output"));
  EXPECT_EQ(test::ReadFile(install / "temp" / "model_params.txt"), "kept") << "an existing folder is left alone";
}

TEST_F(ExtensionState, FolderThatCantBeMadeFailsTheReadAndKeepsTheState) {
  // A file where the folder should be stops even root.
  test::WriteFile(install / "output", "not a folder");
  // Setting the state succeeds even though the folder is blocked; the error comes with the read.
  extension.SetState(1);
  EXPECT_THROW(extension.State(), Error);
  fs::remove(install / "output");
  EXPECT_EQ(extension.State(), 1) << "the next read tries again";
  EXPECT_TRUE(HasFolder("output"));
}

// Linked statically here, the classes live in the test program, so their
// folder is the program's; the loaded-library tests check libquaro_ext.so's.
TEST(ExtensionInstallation, DefaultFolderIsTheFolderOfTheBinaryHoldingTheCode) {
  clsExtension extension;
  // /proc/self/exe links to the running program, so its resolved parent is the folder of the test
  // binary.
  EXPECT_EQ(fs::canonical(extension.InstallationFolder()), fs::canonical("/proc/self/exe").parent_path());
}

}  // namespace
}  // namespace quaro::ext
