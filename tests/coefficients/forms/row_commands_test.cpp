/*
 * Runs the row menu's commands for inserting, adding and deleting by triggering their actions, and
 * checks the rows, their numbers, the current cell and the Apply button. Insert and delete act at
 * the current row, so the cell made current, or left so by the step before, decides which row they
 * take. Rows() counts the heading row, so three classes give four rows.
 */
#include <gtest/gtest.h>

#include "editor_test_support.h"

namespace quaro::coefficients::forms::test {
namespace {

using RowCommandsTest = EditorTest;

TEST_F(RowCommandsTest, InsertAtRowTwoOfThreeMovesTheRowsDown) {
  ASSERT_TRUE(Open());
  MakeCurrent(2, 3);
  Trigger("MnuFGridInsRow");
  ASSERT_EQ(editor_->Grid().Rows(), 5);
  EXPECT_EQ(RowText(1), "1|11|Water|0|0|0");
  EXPECT_EQ(RowText(2), "2|0||0|0|0");
  EXPECT_EQ(RowText(3), "3|21|Developed|45|30|12.5");
  EXPECT_EQ(RowText(4), "4|31|Barren|10|5|2");
  EXPECT_EQ(std::make_pair(Row(), Col()), std::make_pair(2, 3));
  EXPECT_TRUE(Button("cmdApply").isEnabled());
}

TEST_F(RowCommandsTest, AddedRowIsCurrentAndSavedAtTheEnd) {
  ASSERT_TRUE(Open());
  MakeCurrent(1, 4);
  Trigger("MnuFGridAddRow");
  EXPECT_EQ(RowText(4), "4|0||0|0|0");
  EXPECT_EQ(std::make_pair(Row(), Col()), std::make_pair(4, 4));
  QTest::mouseClick(&Button("cmdApply"), Qt::LeftButton);
  // A value of 0 and an empty name don't make the row empty, so it is saved, unlike a row whose
  // cells are all blank.
  EXPECT_EQ(ClassLines(ReadStore(Store()), "Set A").back(), "0,,0,0,0");
  EXPECT_FALSE(Button("cmdApply").isEnabled());
}

TEST_F(RowCommandsTest, DeleteAsksOnlyForRowsHoldingData) {
  ASSERT_TRUE(Open());
  // A row that Add a Row made and nobody edited goes without a question.
  Trigger("MnuFGridAddRow");
  // Adding left the new row current, so this deletes that one.
  Trigger("MnuFGridDelRow");
  EXPECT_TRUE(prompts_.Shown().empty()) << prompts_.Describe();
  EXPECT_EQ(editor_->Grid().Rows(), 4);
  EXPECT_EQ(Row(), 3) << "deleting the last row moves the current cell up";

  MakeCurrent(2, 1);
  prompts_.AnswerWith(ui::Answer::No);
  Trigger("MnuFGridDelRow");
  EXPECT_EQ(prompts_.Messages().at(0), (ui::ShownMessage{"There is data in Row2 ! Delete anyway?", 4, "Delete Row!"}));
  EXPECT_EQ(editor_->Grid().Rows(), 4);

  prompts_.AnswerWith(ui::Answer::Yes);
  Trigger("MnuFGridDelRow");
  ASSERT_EQ(editor_->Grid().Rows(), 3);
  EXPECT_EQ(RowText(1), "1|11|Water|0|0|0");
  EXPECT_EQ(RowText(2), "2|31|Barren|10|5|2") << "rows below move up and keep the numbers 1 to n";
  EXPECT_EQ(Row(), 2);
}

TEST_F(RowCommandsTest, DeclinedDeletionStillEnablesApply) {
  ASSERT_TRUE(Open());
  prompts_.AnswerWith(ui::Answer::No);
  Trigger("MnuFGridDelRow");
  EXPECT_EQ(prompts_.Count(ui::PromptKind::Message), 1);
  EXPECT_TRUE(Button("cmdApply").isEnabled());
  EXPECT_TRUE(editor_->Modified());
}

TEST_F(RowCommandsTest, TheBlankRowOfAnEmptySetAsksAndDeletingItLeavesNoDataRow) {
  ASSERT_TRUE(Open());
  SetList().setCurrentIndex(2);
  prompts_.AnswerWith(ui::Answer::Yes);
  Trigger("MnuFGridDelRow");
  // This row's cells are all blank, which is not how Add a Row fills one, so deleting it asks as
  // it does for data.
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"There is data in Row1 ! Delete anyway?"}));
  // Only the heading row remains.
  EXPECT_EQ(editor_->Grid().Rows(), 1);
  Trigger("MnuFGridDelRow");  // nothing left to delete
  EXPECT_EQ(editor_->Grid().Rows(), 1);
  Trigger("MnuFGridInsRow");  // with no data row, insert adds
  EXPECT_EQ(RowText(1), "1|0||0|0|0");
}

TEST_F(RowCommandsTest, ApplyAfterDeletingTwoRowsOfFiveKeepsThree) {
  ASSERT_TRUE(Open());
  SetList().setCurrentIndex(1);
  // One answer for each deletion: rows 5 and 4 both hold data. After the first, row 4 is the last
  // and becomes current, so the second takes it.
  prompts_.AnswerWith(ui::Answer::Yes).AnswerWith(ui::Answer::Yes);
  MakeCurrent(5, 1);
  Trigger("MnuFGridDelRow");
  Trigger("MnuFGridDelRow");
  QTest::mouseClick(&Button("cmdApply"), Qt::LeftButton);
  EXPECT_EQ(ClassLines(ReadStore(Store()), "Five"),
            (std::vector<std::string>{"1,One,90,80,70", "2,Two,60,50,40", "3,Three,30,20,10"}));
}

}  // namespace
}  // namespace quaro::coefficients::forms::test
