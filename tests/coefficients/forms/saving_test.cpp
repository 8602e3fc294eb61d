/*
 * Checks when the editor writes the store: on Apply, and on switching sets or quitting once the
 * user agrees. OpenAndEdit leaves one unsaved change in Set A; answers are queued before the step
 * that asks, and the file's bytes or its reread content then show whether a save took place. A set
 * passes from the grid to the document and on to the file, so a refused or failed save is checked
 * at more than one of these places.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "editor_test_support.h"
#include "support/fixtures.h"

namespace quaro::coefficients::forms::test {
namespace {

// Compared whole with the shown message, so the blank before the CR LF is part of it; the text
// fits only while Set A is the shown set.
const std::string kSwitchQuestion =
    "Changes to the current coefficient set must be saved before displaying another coefficient set. \r\n"
    " Click 'Yes' to save changes to Set A and proceed, or 'No' to return.";
const std::string kQuitQuestion =
    "Changes to the coefficient set have not been saved. \r\n"
    " Click 'Yes' to save changes, 'No' to quit, or 'Cancel' to return.";

class SavingTest : public EditorTest {
 protected:
  // Opens the window and changes Water's high coefficient to 7.
  void OpenAndEdit() {
    // ASSERT macros can stand only in functions returning void, as they leave with a plain return.
    ASSERT_TRUE(Open());
    MakeCurrent(1, 3);
    Type("7");
    Press(Qt::Key_Return);
    ASSERT_TRUE(editor_->Modified());
  }
  std::string StoreBytes() const { return quaro::test::ReadFile(Store()); }
};

TEST_F(SavingTest, SwitchWithNoKeepsTheShownSetAndTheEdits) {
  OpenAndEdit();
  std::string before = StoreBytes();
  prompts_.AnswerWith(ui::Answer::No);
  SetList().setCurrentIndex(1);
  EXPECT_EQ(prompts_.Messages().at(0), (ui::ShownMessage{kSwitchQuestion, 4, ""}));
  // The pick had already moved the list to 1, so No must set it back to 0. ShownSetPosition is
  // checked as well, since list and grid could disagree.
  EXPECT_EQ(SetList().currentIndex(), 0);
  EXPECT_EQ(editor_->ShownSetPosition(), 0);
  EXPECT_EQ(Cell(1, 3), "7");
  EXPECT_TRUE(Button("cmdApply").isEnabled());
  EXPECT_EQ(StoreBytes(), before);
}

TEST_F(SavingTest, SwitchWithYesSavesTheShownSetThenShowsThePickedOne) {
  OpenAndEdit();
  prompts_.AnswerWith(ui::Answer::Yes);
  SetList().setCurrentIndex(1);
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{kSwitchQuestion}));
  EXPECT_EQ(editor_->ShownSetPosition(), 1);
  EXPECT_EQ(RowText(5), "5|5|Five|3|2|1");
  EXPECT_FALSE(Button("cmdApply").isEnabled());
  EXPECT_FALSE(editor_->Modified());
  clsISModelProperties stored = ReadStore(Store());
  // The 7 is in Set A and Five still has its five rows: the save used the set being left, not the
  // one picked.
  EXPECT_EQ(ClassLines(stored, "Set A")[0], "11,Water,7,0,0");
  EXPECT_EQ(ClassLines(stored, "Five").size(), 5u);
}

TEST_F(SavingTest, QuitWithCancelNoAndYes) {
  OpenAndEdit();
  std::string before = StoreBytes();

  prompts_.AnswerWith(ui::Answer::Cancel);
  QTest::mouseClick(&Button("cmdQuit"), Qt::LeftButton);
  EXPECT_EQ(prompts_.Messages().at(0), (ui::ShownMessage{kQuitQuestion, 3, ""}));
  EXPECT_TRUE(editor_->isVisible());
  EXPECT_EQ(Cell(1, 3), "7");

  prompts_.AnswerWith(ui::Answer::No);
  QTest::mouseClick(&Button("cmdQuit"), Qt::LeftButton);
  EXPECT_FALSE(editor_->isVisible());
  EXPECT_EQ(StoreBytes(), before);

  // No threw the edit away, so the window is opened and edited again from the unchanged store.
  OpenAndEdit();
  prompts_.Clear();
  prompts_.AnswerWith(ui::Answer::Yes);
  QTest::mouseClick(&Button("cmdQuit"), Qt::LeftButton);
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{kQuitQuestion}));
  EXPECT_FALSE(editor_->isVisible());
  EXPECT_EQ(ClassLines(ReadStore(Store()), "Set A")[0], "11,Water,7,0,0");
}

TEST_F(SavingTest, QuitWhenCleanAsksNothing) {
  ASSERT_TRUE(Open());
  QTest::mouseClick(&Button("cmdQuit"), Qt::LeftButton);
  EXPECT_FALSE(editor_->isVisible());
  EXPECT_TRUE(prompts_.Shown().empty()) << prompts_.Describe();
}

TEST_F(SavingTest, FailedSaveDuringASwitchKeepsTheStoreAndTheRowsInTheirSet) {
  OpenAndEdit();
  std::string before = StoreBytes();
  {
    // Blocks writing only to the end of this scope, so the Apply further down can succeed.
    StoreWriteBlocker blocked(Etc());
    prompts_.AnswerWith(ui::Answer::Yes);
    SetList().setCurrentIndex(1);
  }
  ASSERT_EQ(reports_.size(), 1u) << "the failed write is reported";
  EXPECT_NE(reports_[0].find("PutISModelProperties"), std::string::npos) << reports_[0];
  reports_.clear();
  EXPECT_EQ(MessageTexts(),
            (std::vector<std::string>{kSwitchQuestion, "Failed To Save XML - verify the permissions to write to file '" +
                                                           Store().string() + "'."}));
  EXPECT_EQ(prompts_.Messages().at(1).style, 17);
  EXPECT_EQ(StoreBytes(), before) << "the old store is intact";
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(Etc())) left.push_back(entry.path().filename().string());
  // The order of directory_iterator is unspecified, so the names are sorted before they are
  // compared.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".isprops.xml.lock", "isprops.xml"})) << "no temporary file left";

  // The list is back on the set the grid holds, so Apply writes there.
  EXPECT_EQ(SetList().currentText(), "Set A");
  EXPECT_EQ(editor_->ShownSetPosition(), 0);
  EXPECT_TRUE(editor_->Modified());
  QTest::mouseClick(&Button("cmdApply"), Qt::LeftButton);
  clsISModelProperties stored = ReadStore(Store());
  EXPECT_EQ(ClassLines(stored, "Set A")[0], "11,Water,7,0,0");
  EXPECT_EQ(ClassLines(stored, "Five")[0], "1,One,90,80,70") << "Five must not receive Set A's rows";
  EXPECT_FALSE(editor_->Modified());
}

TEST_F(SavingTest, CellThatIsNoNumberStopsTheSaveAndSaysWhere) {
  OpenAndEdit();
  std::string before = StoreBytes();
  MakeCurrent(2, 4);
  Press(Qt::Key_F2);
  EditBox().selectAll();
  Press(Qt::Key_Delete);  // Medium of row 2 emptied; the cell is still current, so no "0" yet
  QTest::mouseClick(&Button("cmdApply"), Qt::LeftButton);
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"Invalid value entered - Coefficients must be numeric.\r\n"
                                                      " Nothing was saved: row 2, column 'Medium' holds ''."}));
  EXPECT_EQ(prompts_.Messages().at(0).style, 48);
  EXPECT_EQ(std::make_pair(Row(), Col()), std::make_pair(2, 4));
  EXPECT_EQ(StoreBytes(), before);
  EXPECT_TRUE(Button("cmdApply").isEnabled());
  // Row 1 with its valid 7 comes before the bad row 2, yet the document still has 0: one bad cell
  // keeps the good rows out too.
  EXPECT_EQ(ClassLines(editor_->Document(), "Set A")[0], "11,Water,0,0,0") << "the document is untouched too";
}

TEST_F(SavingTest, PastedCoefficientOutsideTheRangeStopsTheSave) {
  OpenAndEdit();
  std::string before = StoreBytes();
  MakeCurrent(3, 5);
  Press(Qt::Key_F2);
  EditBox().selectAll();
  EditBox().insert(QStringLiteral("150"));  // as a paste arrives: no key to check
  // The cell follows the edit box, so the 150 is in the grid and it is left to the check at saving
  // to stop it.
  ASSERT_EQ(Cell(3, 5), "150");
  // Leaves the bad cell, so the later check on (3, 5) shows that the refused save made it current
  // again.
  MakeCurrent(1, 1);
  QTest::mouseClick(&Button("cmdApply"), Qt::LeftButton);
  EXPECT_EQ(MessageTexts(),
            (std::vector<std::string>{"Invalid value entered - Coefficients must be between 0-100.\r\n"
                                      " Nothing was saved: row 3, column 'Low' holds '150'."}));
  EXPECT_EQ(std::make_pair(Row(), Col()), std::make_pair(3, 5));
  EXPECT_EQ(StoreBytes(), before);
}

}  // namespace
}  // namespace quaro::coefficients::forms::test
