/*
 * Tests how cells are edited in the coefficient grid, driven by key presses as a user would make
 * them. A cell is made current, a key opens the edit box over it, and the cell's text follows the
 * box until the cell is left. The tests cover what typing, Esc, Enter, Backspace and the arrows do
 * at each point, and how text that a cell can't hold is marked without a message box. Rows and
 * columns count from 1, with the class value in column 1, the name in 2 and the coefficients in 3
 * to 5.
 */
#include <gtest/gtest.h>

#include "editor_test_support.h"

namespace quaro::coefficients::forms::test {
namespace {

constexpr const char* kNotInteger = "Invalid value entered - Class Value must be an integer.";
constexpr const char* kNotNumeric = "Invalid value entered - Coefficients must be numeric.";
constexpr const char* kOutOfRange = "Invalid value entered - Coefficients must be between 0-100.";

using EditingTest = EditorTest;

TEST_F(EditingTest, TypingReplacesTheCellAndEscBringsItBack) {
  ASSERT_TRUE(Open());
  MakeCurrent(2, 3);  // 45
  Type("5");
  ASSERT_TRUE(Editing());
  EXPECT_EQ(QApplication::focusWidget(), &EditBox());
  // The first key replaces the old 45 and is in the cell at once, before the edit is finished.
  EXPECT_EQ(Cell(2, 3), "5");
  EXPECT_EQ(EditBox().text(), "5");
  EXPECT_EQ(EditBox().cursorPosition(), 1);
  EXPECT_TRUE(Button("cmdApply").isEnabled());
  // CellRect is relative to the grid, so it is moved by the grid's position to compare with the
  // edit box's geometry.
  EXPECT_EQ(EditBox().geometry(), editor_->Grid().CellRect(2, 3).translated(Grid().pos()));
  Press(Qt::Key_Escape);
  EXPECT_EQ(EditBox().text(), "45");
  EXPECT_EQ(Cell(2, 3), "45");
  EXPECT_TRUE(Editing()) << "Esc restores the text but keeps editing";
  EXPECT_TRUE(prompts_.Shown().empty()) << prompts_.Describe();
}

TEST_F(EditingTest, CellFollowsTheEditBoxKeyByKey) {
  ASSERT_TRUE(Open());
  MakeCurrent(1, 2);
  Type("Lake");
  // "Lake" loses its last letter and gains "es", which gives "Lakes". Once editing, keys insert at
  // the caret and no longer replace the text.
  Press(Qt::Key_Backspace);
  Type("es");
  EXPECT_EQ(Cell(1, 2), "Lakes");
  Press(Qt::Key_Home);
  Type("Big ");
  EXPECT_EQ(Cell(1, 2), "Big Lakes");
}

TEST_F(EditingTest, TextACellCannotHoldIsMarkedInPlaceWithoutAMessage) {
  const QColor kPaleRed(255, 200, 200);
  struct Case {
    // The rules differ by column: "12,5" is fine as a coefficient but "4,5" isn't as a class
    // value, and -3 is a valid class value while -1 is out of range as a coefficient. A name takes
    // anything.
    int row, col;
    std::string typed;
    std::string reason;  // the cell's tooltip once left; empty when the text is fine
  } cases[] = {
      {2, 3, "x", kNotNumeric},   {2, 3, "1005", kOutOfRange}, {2, 3, "12.5", ""},      {2, 3, ".5", ""},
      {2, 3, "-1", kOutOfRange}, {2, 3, "12,5", ""},          {2, 1, ".", kNotInteger}, {2, 1, "4.", kNotInteger},
      {2, 1, "4x2", kNotInteger}, {2, 1, "4,5", kNotInteger}, {2, 1, "-3", ""},         {2, 2, "x.-", ""},
  };
  ASSERT_TRUE(Open());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed + " in column " + std::to_string(c.col));
    // All cases share one editor, so a cell may still be marked from the case before. "12.5" comes
    // after "1005" in the same cell and must clear its mark.
    MakeCurrent(c.row, c.col);
    Type(c.typed);
    EXPECT_EQ(Cell(c.row, c.col), c.typed) << "every character is taken";
    EXPECT_EQ(EditBox().text().toStdString(), c.typed);
    EXPECT_TRUE(Editing());
    EXPECT_EQ(EditBox().toolTip().toStdString(), c.reason) << "the edit box tells why while typing";
    // True on both sides or false on both: dark red text exactly when a reason is expected.
    EXPECT_EQ(EditBox().palette().color(QPalette::Text) == QColor(160, 0, 0), !c.reason.empty());
    // Enter leaves the cell, and the mark has to pass from the edit box to the cell itself.
    Press(Qt::Key_Return);
    QTableWidgetItem& left = *editor_->Grid().Cell(c.row, c.col);
    if (c.col != 2) {
      EXPECT_EQ(left.toolTip().toStdString(), c.reason);
    }
    EXPECT_EQ(left.background().color() == kPaleRed, !c.reason.empty());
  }
  EXPECT_TRUE(prompts_.Shown().empty()) << "no box per keystroke: " << prompts_.Describe();
}

TEST_F(EditingTest, CorrectingAMarkedCellClearsTheMarkAndEscStillBringsTheOldTextBack) {
  ASSERT_TRUE(Open());
  MakeCurrent(2, 4);  // 30
  Type("3x");
  ASSERT_EQ(EditBox().toolTip().toStdString(), kNotNumeric);
  Press(Qt::Key_Backspace);
  EXPECT_EQ(Cell(2, 4), "3");
  EXPECT_EQ(EditBox().toolTip(), "");
  Type("x");
  // The cell held "3" in between, yet Esc goes back to 30 and not to the last valid text.
  Press(Qt::Key_Escape);
  EXPECT_EQ(Cell(2, 4), "30") << "Esc brings back the text the cell had when it became current";
  EXPECT_EQ(EditBox().toolTip(), "");
  MakeCurrent(3, 4);
  EXPECT_EQ(editor_->Grid().Cell(2, 4)->toolTip(), "");
  // The plain background is taken from the grid's palette, so the check doesn't depend on the
  // colour theme.
  EXPECT_EQ(editor_->Grid().Cell(2, 4)->background().color(), Grid().palette().color(QPalette::Base));
  EXPECT_TRUE(prompts_.Shown().empty()) << prompts_.Describe();
}

TEST_F(EditingTest, LeavingAnEmptyNumberCellPutsZeroButANameStaysEmpty) {
  ASSERT_TRUE(Open());
  for (int col : {1, 2, 3}) {
    MakeCurrent(2, col);
    // F2 opens the edit box with the text kept, so it has to be selected and deleted to empty the
    // cell.
    Press(Qt::Key_F2);
    EditBox().selectAll();
    Press(Qt::Key_Delete);
    ASSERT_EQ(Cell(2, col), "") << col;
    // The zero is put in only on leaving; until then the cell stays empty, as asserted above.
    MakeCurrent(3, col);
    EXPECT_EQ(Cell(2, col), col == 2 ? "" : "0") << col;
    EXPECT_FALSE(Editing());
  }
  EXPECT_NE(editor_->Grid().Cell(2, 3)->background().color(), QColor(255, 255, 192));
}

TEST_F(EditingTest, EnterAndArrowsMoveThroughTheGrid) {
  ASSERT_TRUE(Open());
  MakeCurrent(1, 5);
  Type("1");
  Press(Qt::Key_Return);
  // Enter keeps the column when it goes down from the last one, whereas the right arrow below goes
  // on to column 1.
  EXPECT_EQ(std::make_pair(Row(), Col()), std::make_pair(2, 5)) << "Enter in the last column goes down";
  EXPECT_FALSE(Editing());
  EXPECT_EQ(QApplication::focusWidget(), &Grid());
  EXPECT_EQ(Cell(1, 5), "1");

  Press(Qt::Key_F2);
  Press(Qt::Key_Right);  // caret at the end
  EXPECT_EQ(std::make_pair(Row(), Col()), std::make_pair(3, 1)) << "right arrow wraps to the next row";

  Press(Qt::Key_F2);
  // The caret starts behind "31" at position 2. This press takes it to 1, the next to 0, and only
  // the third leaves the cell.
  Press(Qt::Key_Left);  // caret at the end of "31": moves the caret only
  EXPECT_EQ(Col(), 1);
  Press(Qt::Key_Left);
  Press(Qt::Key_Left);  // now at the start
  EXPECT_EQ(std::make_pair(Row(), Col()), std::make_pair(2, 5)) << "left arrow wraps to the row above";

  Press(Qt::Key_F2);
  Press(Qt::Key_Up);
  EXPECT_EQ(std::make_pair(Row(), Col()), std::make_pair(1, 5));
  Press(Qt::Key_F2);
  // Up in the first data row must not move into the header.
  Press(Qt::Key_Up);
  EXPECT_EQ(std::make_pair(Row(), Col()), std::make_pair(1, 5)) << "no data row above";
  Press(Qt::Key_Down);
  EXPECT_EQ(std::make_pair(Row(), Col()), std::make_pair(2, 5));
}

TEST_F(EditingTest, EnterInTheLastCellStaysThere) {
  ASSERT_TRUE(Open());
  MakeCurrent(3, 5);
  // Tried twice, once from the grid and once while editing, since Enter is handled in both states.
  // The second time it must also keep the text and end the edit.
  Press(Qt::Key_Return);
  EXPECT_EQ(std::make_pair(Row(), Col()), std::make_pair(3, 5));
  Type("3");
  Press(Qt::Key_Return);
  EXPECT_EQ(std::make_pair(Row(), Col()), std::make_pair(3, 5));
  EXPECT_EQ(Cell(3, 5), "3");
  EXPECT_FALSE(Editing());
}

TEST_F(EditingTest, BackspaceOnTheGridDropsTheLastCharacterAndEdits) {
  ASSERT_TRUE(Open());
  MakeCurrent(2, 2);
  // Unlike a typed character, which replaces the text, Backspace starts from the old text:
  // "Developed" becomes "Develope". Esc still brings back the whole name.
  Press(Qt::Key_Backspace);
  EXPECT_EQ(Cell(2, 2), "Develope");
  EXPECT_EQ(EditBox().text(), "Develope");
  EXPECT_TRUE(Editing());
  Press(Qt::Key_Escape);
  EXPECT_EQ(Cell(2, 2), "Developed");
}

}  // namespace
}  // namespace quaro::coefficients::forms::test
