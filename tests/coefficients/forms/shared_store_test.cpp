// The editor of an installed QUARO: the installation's store is read only
// for its users, so the first save goes to the user's own copy, which is
// read from then on; without a home the save is refused and says why.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "coefficients/store_location.h"
#include "coefficients/store_session.h"
#include "editor_test_support.h"
#include "support/fixtures.h"

namespace quaro::coefficients::forms::test {
namespace {

namespace fs = std::filesystem;

class SharedStoreTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
      const char* value = std::getenv(name);
      kept_.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
    }
  }
  void TearDown() override {
    for (const auto& [name, value] : kept_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    EditorTest::TearDown();
  }
  void OpenShared() {
    editor_ = std::make_unique<frmISModelProps>(install_.path(), prompts_, frmISModelProps::ShowHelp{}, nullptr,
                                                InstallationKind::Shared);
    ASSERT_TRUE(editor_->Form_Load());
    editor_->show();
    editor_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor_.get()));
  }
  // Water's high coefficient becomes 7, and Apply saves it.
  void EditAndApply() {
    MakeCurrent(1, 3);
    Type("7");
    Press(Qt::Key_Return);
    QTest::mouseClick(&Button("cmdApply"), Qt::LeftButton);
  }

  quaro::test::TempDir data_;
  std::vector<std::pair<std::string, std::optional<std::string>>> kept_;
};

TEST_F(SharedStoreTest, FirstSaveGoesToTheUsersCopyWhichIsReadFromThenOn) {
  setenv("XDG_DATA_HOME", data_.path().c_str(), 1);
  const std::string installed = quaro::test::ReadFile(Store());
  OpenShared();
  EditAndApply();
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{});
  const fs::path copy = data_.path() / "quaro" / "isprops.xml";
  ASSERT_TRUE(fs::exists(copy));
  EXPECT_EQ(editor_->StorePath(), copy);
  EXPECT_EQ(quaro::test::ReadFile(Store()), installed) << "the installation's store changed";
  EXPECT_NE(quaro::test::ReadFile(copy), installed);

  editor_.reset();
  OpenShared();
  EXPECT_EQ(Cell(1, 3), "7") << "a new window does not read the user's copy";
}

TEST_F(SharedStoreTest, WithoutAHomeTheSaveIsRefusedAndNothingIsWritten) {
  unsetenv("XDG_DATA_HOME");
  setenv("HOME", "/nonexistent", 1);
  const std::string installed = quaro::test::ReadFile(Store());
  OpenShared();
  EditAndApply();
  ASSERT_EQ(MessageTexts().size(), 1u);
  EXPECT_NE(MessageTexts()[0].find("there is no home folder"), std::string::npos) << MessageTexts()[0];
  EXPECT_TRUE(editor_->Modified()) << "the edit was dropped";
  EXPECT_EQ(quaro::test::ReadFile(Store()), installed);
}

// What `quaro coefficients import` does on an installed QUARO: the first
// change makes the user's copy, and the set is added under the store's lock.
void ImportFromTheCommandLine(const fs::path& installation, const std::string& name) {
  StoreSession session(StoreLocation({installation, InstallationKind::Shared}).PathForChange());
  session.HoldLock();
  clsISModelProperties document;
  ASSERT_TRUE(session.Load(document));
  clsISLCDef set;
  set.SetLCType(name);
  document.ISLCDefs().Add(std::move(set));
  ASSERT_EQ(session.Save(document), StoreSave::Saved);
}

// The window read the installation's store; the command line then made the
// user's copy and imported a set into it. Apply used to write the window's
// copy over it without a word, and the imported set was gone.
TEST_F(SharedStoreTest, ApplyAfterACommandLineImportMadeTheFirstCopyAsksInsteadOfDroppingTheSet) {
  setenv("XDG_DATA_HOME", data_.path().c_str(), 1);
  const fs::path copy = data_.path() / "quaro" / "isprops.xml";
  OpenShared();
  ImportFromTheCommandLine(install_.path(), "Imported elsewhere");
  ASSERT_TRUE(fs::exists(copy));

  prompts_.AnswerWith(ui::Answer::Cancel);
  EditAndApply();
  EXPECT_EQ(MessageTexts(),
            (std::vector<std::string>{"The coefficient store '" + copy.string() +
                                      "' was changed by another program after it was read here. \r\n"
                                      " Click 'Reload' to reload it (your changes are lost), 'Overwrite' to "
                                      "overwrite it with your changes, or 'Cancel' to return."}));
  EXPECT_NE(ReadStore(copy).ISLCDefs().Find("Imported elsewhere"), nullptr);
  EXPECT_TRUE(editor_->Modified());

  // Reloaded, the window shows the set, and its next save keeps it.
  prompts_.Clear();
  prompts_.AnswerWith(ui::Answer::Yes);
  QTest::mouseClick(&Button("cmdApply"), Qt::LeftButton);
  ASSERT_EQ(MessageTexts().size(), 1u);
  prompts_.Clear();
  EditAndApply();
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{});
  clsISModelProperties stored = ReadStore(copy);
  EXPECT_NE(stored.ISLCDefs().Find("Imported elsewhere"), nullptr);
  EXPECT_EQ(ClassLines(stored, "Set A").at(0), "11,Water,7,0,0");
}

// Import... and Merge... are changes as Apply is: they go to the user's copy
// (before, they wrote into the installation's store itself).
TEST_F(SharedStoreTest, ImportAndMergeInTheWindowGoToTheUsersCopy) {
  setenv("XDG_DATA_HOME", data_.path().c_str(), 1);
  const std::string installed = quaro::test::ReadFile(Store());
  const fs::path copy = data_.path() / "quaro" / "isprops.xml";
  const fs::path text = data_.path() / "classes.csv";
  quaro::test::WriteFile(text, "41,Forest,1,0.5,0\r\n");
  const fs::path other = data_.path() / "other.xml";
  quaro::test::WriteFile(other, "<ISModelProperties><ISLCDefs><ISLCDef><LCType>Merged</LCType></ISLCDef></ISLCDefs>"
                                "</ISModelProperties>");
  OpenShared();
  prompts_.OpenWith(text.string()).InputWith("Imported");
  QTest::mouseClick(&Button("CmdImport"), Qt::LeftButton);
  prompts_.OpenWith(other.string());
  QTest::mouseClick(&Button("CmdMerge"), Qt::LeftButton);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{});
  EXPECT_EQ(quaro::test::ReadFile(Store()), installed) << "the installation's store changed";
  clsISModelProperties stored = ReadStore(copy);
  EXPECT_NE(stored.ISLCDefs().Find("Imported"), nullptr);
  EXPECT_NE(stored.ISLCDefs().Find("Merged"), nullptr);
  EXPECT_EQ(editor_->StorePath(), copy);
}

}  // namespace
}  // namespace quaro::coefficients::forms::test
