/*
 * Checks text alignment, tooltips and the pale red background of grid cells, and that this
 * background agrees with what Apply refuses. The tests open a window on the store file, move the
 * current cell, send keys and then read the grid's items directly. Where red is expected, another
 * cell has been made current first, since the current cell has a background colour of its own.
 * Text typed into the grid stays out of the store until a save succeeds.
 */
#include <gtest/gtest.h>

#include "editor_test_support.h"
#include "support/fixtures.h"

namespace quaro::coefficients::forms::test {
namespace {

const QColor kPaleRed(255, 200, 200);

using CellLookTest = EditorTest;

TEST_F(CellLookTest, NumbersAreRightAlignedAndNamesLeftAligned) {
  ASSERT_TRUE(Open());
  Trigger("MnuFGridAddRow");  // rows made later look the same
  // Set A has three classes, so row 4 exists only because the action added it; row 1 came from the
  // store.
  for (int row : {1, 4}) {
    for (int col = 1; col <= 5; ++col) {
      Qt::Alignment alignment = Qt::Alignment(editor_->Grid().Cell(row, col)->textAlignment());
      // The stored value also carries vertical flags; the mask leaves the horizontal part. Column
      // 2 is Name, the others hold numbers.
      EXPECT_EQ(alignment & Qt::AlignHorizontal_Mask, col == 2 ? Qt::AlignLeft : Qt::AlignRight)
          << "row " << row << ", column " << col;
    }
  }
  MakeCurrent(2, 3);
  Press(Qt::Key_F2);
  EXPECT_EQ(EditBox().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight) << "the edit box lines up with its cell";
}

TEST_F(CellLookTest, NameCellsShowTheirFullNameAsTooltip) {
  const std::string longName = "Developed, Medium Intensity (impervious surfaces 50 to 79 percent of total cover)";
  std::string store = SampleStoreXml();
  // The 9 is the length of "Developed". The file must be changed before Open, which loads it.
  store.replace(store.find("Developed"), 9, longName);
  quaro::test::WriteFile(Store(), store);
  ASSERT_TRUE(Open());
  EXPECT_EQ(editor_->Grid().Cell(2, 2)->toolTip().toStdString(), longName);
  EXPECT_EQ(editor_->Grid().Cell(1, 2)->toolTip(), "Water");
  EXPECT_EQ(editor_->Grid().Cell(2, 3)->toolTip(), "") << "a number that is fine needs no tooltip";
  MakeCurrent(1, 2);
  Type("Lake");
  EXPECT_EQ(editor_->Grid().Cell(1, 2)->toolTip(), "Lake") << "the tooltip follows the typing";
}

TEST_F(CellLookTest, ApplyOnAMarkedCellShowsWhyAndWhereAndSavesNothing) {
  struct Case {
    int row, col;
    std::string typed;
    std::string message;
  } cases[] = {
      {2, 1, "21.5",
       "Invalid value entered - Class Value must be an integer.\r\n Nothing was saved: row 2, column 'Value' holds "
       "'21.5'."},
      {3, 4, "5%",
       "Invalid value entered - Coefficients must be numeric.\r\n Nothing was saved: row 3, column 'Medium' holds "
       "'5%'."},
      {1, 5, "101",
       "Invalid value entered - Coefficients must be between 0-100.\r\n Nothing was saved: row 1, column 'Low' holds "
       "'101'."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Open builds a new window from the store, so the bad text of the previous pass is gone.
    ASSERT_TRUE(Open());
    std::string before = quaro::test::ReadFile(Store());
    MakeCurrent(c.row, c.col);
    Type(c.typed);
    // Leaves the typed cell, so that its background is no longer that of the current cell.
    MakeCurrent(2, 2);
    EXPECT_EQ(editor_->Grid().Cell(c.row, c.col)->background().color(), kPaleRed);
    prompts_.Clear();
    QTest::mouseClick(&Button("cmdApply"), Qt::LeftButton);
    EXPECT_EQ(prompts_.Messages(), (std::vector<ui::ShownMessage>{{c.message, 48, ""}}));
    // The current cell was (2, 2) before the click, so Apply itself must have moved it, for
    // example to (3, 4) for "5%".
    EXPECT_EQ(std::make_pair(Row(), Col()), std::make_pair(c.row, c.col)) << "the cell is made current";
    EXPECT_EQ(quaro::test::ReadFile(Store()), before);
    EXPECT_TRUE(Button("cmdApply").isEnabled());
  }
}

TEST_F(CellLookTest, OnlyCellsThatApplyWouldRefuseAreMarked) {
  ASSERT_TRUE(Open());
  // The blank row of a set without classes is dropped on saving: no fault.
  SetList().setCurrentIndex(2);
  for (int col = 1; col <= 5; ++col) EXPECT_NE(editor_->Grid().Cell(1, col)->background().color(), kPaleRed) << col;
  // A name makes the row one that is saved: its empty numbers now are faults.
  MakeCurrent(1, 2);  // leaving Value puts "0" into it
  Type("Lake");
  Press(Qt::Key_Return);  // on to High, which stays current and empty
  MakeCurrent(1, 2);      // leaving High puts "0" into it too
  // Column 0 is empty, Value and High hold the "0" filled in on leaving them, and Medium and Low
  // were never visited and stay empty.
  EXPECT_EQ(RowText(1), "|0|Lake|0||");
  for (int col : {1, 3}) EXPECT_NE(editor_->Grid().Cell(1, col)->background().color(), kPaleRed) << col;
  for (int col : {4, 5}) {
    EXPECT_EQ(editor_->Grid().Cell(1, col)->background().color(), kPaleRed) << col;
    EXPECT_EQ(editor_->Grid().Cell(1, col)->toolTip(), "Invalid value entered - Coefficients must be numeric.");
  }
  prompts_.Clear();
  QTest::mouseClick(&Button("cmdApply"), Qt::LeftButton);
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"Invalid value entered - Coefficients must be numeric.\r\n"
                                                      " Nothing was saved: row 1, column 'Medium' holds ''."}));
}

}  // namespace
}  // namespace quaro::coefficients::forms::test
