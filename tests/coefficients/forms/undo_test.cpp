/*
 * Drives the editor's undo and redo with simulated keys, menu actions and buttons, and reads the
 * outcome back from the grid. A test opens the window, makes a change, steps back and forward, and
 * compares the rows as text with kSetA or with the expected edit. The enabled state of the actions
 * is checked too, as it tells whether a step is left in that direction. Cell edits, row deletes,
 * row inserts and pastes share one history, which outlasts a save but not a change of set.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>

#include "editor_test_support.h"

namespace quaro::coefficients::forms::test {
namespace {

class UndoTest : public EditorTest {
 protected:
  void Undo() const { Press(Qt::Key_Z, Qt::ControlModifier); }
  void RedoCtrlY() const { Press(Qt::Key_Y, Qt::ControlModifier); }
  void RedoCtrlShiftZ() const { Press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); }
  // The argument must be the object name of a QAction below the editor; findChild gives null for
  // any other name.
  bool Enabled(const char* action) const { return editor_->findChild<QAction*>(action)->isEnabled(); }
  std::vector<std::string> AllRows() const {
    std::vector<std::string> rows;
    // Rows() counts row 0 as well, so the classes start at row 1 and three of them make a count of
    // 4.
    for (int r = 1; r < editor_->Grid().Rows(); ++r) rows.push_back(RowText(r));
    return rows;
  }
};

const std::vector<std::string> kSetA = {"1|11|Water|0|0|0", "2|21|Developed|45|30|12.5", "3|31|Barren|10|5|2"};

TEST_F(UndoTest, EachCellEditIsOneStepBackAndForward) {
  ASSERT_TRUE(Open());
  EXPECT_FALSE(Enabled("actUndo"));
  EXPECT_FALSE(Enabled("actRedo"));
  MakeCurrent(2, 3);
  Type("55");
  Press(Qt::Key_Return);
  // Return moved on to the next column, so 55 stays in column 3 and this 7 lands in column 4: two
  // edits, two steps.
  Type("7");
  Press(Qt::Key_Return);
  ASSERT_EQ(RowText(2), "2|21|Developed|55|7|12.5");
  EXPECT_TRUE(Enabled("actUndo"));

  Undo();
  EXPECT_EQ(RowText(2), "2|21|Developed|55|30|12.5");
  EXPECT_EQ(std::make_pair(Row(), Col()), std::make_pair(2, 4)) << "the undone cell is made current";
  Undo();
  EXPECT_EQ(AllRows(), kSetA);
  EXPECT_FALSE(Enabled("actUndo")) << "back where the set was loaded";
  // With no step left the key must do nothing, not touch the rows as they were loaded.
  Undo();
  EXPECT_EQ(AllRows(), kSetA);

  RedoCtrlY();
  EXPECT_EQ(RowText(2), "2|21|Developed|55|30|12.5");
  RedoCtrlShiftZ();
  EXPECT_EQ(RowText(2), "2|21|Developed|55|7|12.5");
  EXPECT_FALSE(Enabled("actRedo"));
  EXPECT_TRUE(prompts_.Shown().empty()) << prompts_.Describe();
}

TEST_F(UndoTest, CtrlZWhileTypingTakesBackTheWholeEditOfTheCell) {
  ASSERT_TRUE(Open());
  MakeCurrent(1, 2);
  Type("Lake");
  ASSERT_TRUE(Editing());
  EXPECT_TRUE(Enabled("actUndo")) << "an edit in progress can be undone";
  // No Return was pressed: the undo itself closes the edit, and the typed text is still kept as a
  // step that redo can bring back.
  Undo();
  EXPECT_FALSE(Editing());
  EXPECT_EQ(Cell(1, 2), "Water");
  RedoCtrlY();
  EXPECT_EQ(Cell(1, 2), "Lake");
}

TEST_F(UndoTest, ANewChangeAfterUndoEndsWhatCouldBeRedone) {
  ASSERT_TRUE(Open());
  MakeCurrent(1, 3);
  Type("9");
  Press(Qt::Key_Return);
  Undo();
  ASSERT_TRUE(Enabled("actRedo"));
  MakeCurrent(1, 4);
  Type("8");
  EXPECT_FALSE(Enabled("actRedo")) << "typing already ends the redo";
  Press(Qt::Key_Return);
  // The 9 undone in column 3 must not return, so that column stays 0 while the new 8 stands in
  // column 4.
  RedoCtrlY();
  EXPECT_EQ(RowText(1), "1|11|Water|0|8|0");
}

TEST_F(UndoTest, RowDeletesAndInsertsComeBackWithTheirNumbers) {
  ASSERT_TRUE(Open());
  prompts_.AnswerWith(ui::Answer::Yes);
  MakeCurrent(2, 4);
  Trigger("MnuFGridDelRow");
  // Barren moves up and is renumbered from 3 to 2, while its class value 31 stays; the undo has to
  // restore both the row and the numbering.
  ASSERT_EQ(AllRows(), (std::vector<std::string>{"1|11|Water|0|0|0", "2|31|Barren|10|5|2"}));
  Undo();
  EXPECT_EQ(AllRows(), kSetA);
  EXPECT_EQ(std::make_pair(Row(), Col()), std::make_pair(2, 4)) << "on the row that came back, in the same column";
  RedoCtrlY();
  EXPECT_EQ(AllRows(), (std::vector<std::string>{"1|11|Water|0|0|0", "2|31|Barren|10|5|2"}));
  Undo();

  MakeCurrent(1, 1);
  Trigger("MnuFGridInsRow");
  ASSERT_EQ(RowText(1), "1|0||0|0|0");
  Undo();
  EXPECT_EQ(AllRows(), kSetA);
}

TEST_F(UndoTest, APasteIsOneStep) {
  ASSERT_TRUE(Open());
  MakeCurrent(3, 1);
  // Two lines pasted at row 3: the first replaces Barren, the second needs a new row 4, which
  // makes Rows() 5 with row 0.
  QGuiApplication::clipboard()->setText("41\tDeciduous Forest\t0\t0\t0\r\n42\tEvergreen Forest\t0\t0\t0\r\n");
  Press(Qt::Key_V, Qt::ControlModifier);
  ASSERT_EQ(editor_->Grid().Rows(), 5);
  Undo();
  EXPECT_EQ(AllRows(), kSetA) << "the overwritten row and the added one, in one step";
  RedoCtrlY();
  EXPECT_EQ(RowText(4), "4|42|Evergreen Forest|0|0|0");
}

TEST_F(UndoTest, UndoAfterApplyMakesTheEditorModifiedAgain) {
  ASSERT_TRUE(Open());
  MakeCurrent(1, 3);
  Type("9");
  Press(Qt::Key_Return);
  QTest::mouseClick(&Button("cmdApply"), Qt::LeftButton);
  ASSERT_FALSE(editor_->Modified());
  // The click on Apply can take the focus away from the grid, so it is given back before the keys
  // are sent.
  Grid().setFocus();
  Undo();
  EXPECT_EQ(Cell(1, 3), "0");
  EXPECT_TRUE(editor_->Modified()) << "the grid no longer holds what was saved";
  EXPECT_TRUE(Button("cmdApply").isEnabled());
}

TEST_F(UndoTest, StepsBelongToTheSetTheyWereMadeIn) {
  ASSERT_TRUE(Open());
  MakeCurrent(1, 3);
  Type("9");
  Press(Qt::Key_Return);
  prompts_.AnswerWith(ui::Answer::Yes);
  SetList().setCurrentIndex(1);
  ASSERT_EQ(editor_->ShownSetPosition(), 1);
  EXPECT_FALSE(Enabled("actUndo"));
  Grid().setFocus();
  Undo();
  EXPECT_EQ(RowText(1), "1|1|One|90|80|70") << "Set A's edit is not undone into Five";
}

TEST_F(UndoTest, TheButtonsDoWhatTheKeysDo) {
  ASSERT_TRUE(Open());
  EXPECT_FALSE(Button("cmdUndo").isEnabled());
  MakeCurrent(3, 2);
  Type("Rock");
  // The edit of the cell is still open here, so the button has to take back "Rock" as Ctrl+Z does
  // while typing.
  QTest::mouseClick(&Button("cmdUndo"), Qt::LeftButton);
  EXPECT_EQ(Cell(3, 2), "Barren");
  EXPECT_TRUE(Button("cmdRedo").isEnabled());
  QTest::mouseClick(&Button("cmdRedo"), Qt::LeftButton);
  EXPECT_EQ(Cell(3, 2), "Rock");
  EXPECT_EQ(Button("cmdUndo").text(), "&Undo");
  EXPECT_EQ(Button("cmdRedo").text(), "&Redo");
  EXPECT_EQ(Button("cmdPaste").text(), "&Paste");
}

}  // namespace
}  // namespace quaro::coefficients::forms::test
