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

}  // namespace
}  // namespace quaro::coefficients::forms::test
