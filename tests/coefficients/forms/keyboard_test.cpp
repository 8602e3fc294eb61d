// The editor and the new-set dialog from the keyboard: mnemonics on their
// buttons, labels and the row menu; Escape quits or cancels and Enter
// applies or confirms, except where the grid and its edit box use the keys.

#include <QCheckBox>
#include <QLabel>

#include "coefficients/forms/frm_add_lc_type.h"
#include "editor_test_support.h"
#include "support/keyboard_checks.h"

namespace quaro::coefficients::forms::test {
namespace {

using KeyboardTest = EditorTest;

TEST_F(KeyboardTest, TheEditorsButtonsLabelAndRowMenuHaveMnemonicsOfTheirOwn) {
  ASSERT_TRUE(Open());
  // The problems are joined into one text, so a failure prints them all and an empty text means
  // none.
  EXPECT_EQ(quaro::test::MnemonicProblems(*editor_).join('\n').toStdString(), "");
  EXPECT_EQ(editor_->findChild<QLabel*>("Label1_0")->buddy(), &SetList()) << "Alt+S goes to the set list";
}

TEST_F(KeyboardTest, EscapeOnTheGridQuitsButInTheEditBoxTakesTheCellBack) {
  ASSERT_TRUE(Open());
  MakeCurrent(1, 3);
  const std::string before = Cell(1, 3);
  // Typing on the cell opens the edit box, so the Escape that follows goes there first and puts
  // the old text back instead of closing the window.
  Type("7");
  ASSERT_TRUE(Editing());
  Press(Qt::Key_Escape);
  EXPECT_EQ(Cell(1, 3), before);
  EXPECT_TRUE(editor_->isVisible()) << "the edit box kept the key";

  // A window without changes: Quit closes it without a question.
  editor_.reset();
  ASSERT_TRUE(Open());
  MakeCurrent(2, 2);
  Press(Qt::Key_Escape);
  EXPECT_FALSE(editor_->isVisible());
  EXPECT_TRUE(prompts_.Shown().empty()) << prompts_.Describe();
}

TEST_F(KeyboardTest, EscapeWithUnsavedChangesAsksAsQuitDoes) {
  ASSERT_TRUE(Open());
  MakeCurrent(1, 3);
  Type("7");
  Press(Qt::Key_Return);
  ASSERT_TRUE(editor_->Modified());
  // The answer is queued before the key, because the question is asked and answered while Escape
  // is being handled.
  prompts_.AnswerWith(ui::Answer::Cancel);
  // Escape must reach the grid here: in an open edit box it would only take the cell back.
  Grid().setFocus();
  Press(Qt::Key_Escape);
  EXPECT_EQ(prompts_.Count(ui::PromptKind::Message), 1);
  EXPECT_TRUE(editor_->isVisible());
  EXPECT_TRUE(editor_->Modified());
}

TEST_F(KeyboardTest, EnterMovesInTheGridAndAppliesFromTheSetList) {
  ASSERT_TRUE(Open());
  MakeCurrent(1, 3);
  Type("7");
  Press(Qt::Key_Return);
  EXPECT_TRUE(editor_->Modified()) << "Enter in the grid ends the edit and moves on, saving nothing";
  EXPECT_EQ(ClassLines(ReadStore(Store()), "Set A").front().substr(0, 3), "11,");
  // The store still holds 11,Water,0,0,0 at this point; the 7 is only in the grid until it is
  // applied.
  EXPECT_NE(ClassLines(ReadStore(Store()), "Set A").front(), "11,Water,7,0,0");
  // With the focus outside the grid and its edit box, Enter works as Apply.
  SetList().setFocus();
  Press(Qt::Key_Return);
  EXPECT_FALSE(editor_->Modified());
  EXPECT_EQ(ClassLines(ReadStore(Store()), "Set A").front(), "11,Water,7,0,0");
}

TEST_F(KeyboardTest, TheNewSetDialogConfirmsOnEnterAndCancelsOnEscape) {
  ASSERT_TRUE(Open());
  const int sets = SetList().count();
  {
    // show() instead of exec() keeps control in the test, which can then send keys and read
    // result() after the dialog has closed. The block destroys this dialog before the second one
    // is built on the same list and grid.
    frmAddLCType dialog(editor_->Document(), SetList(), editor_->Grid(), prompts_, editor_.get());
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(quaro::test::MnemonicProblems(dialog).join('\n').toStdString(), "");
    EXPECT_EQ(quaro::test::TabOrderProblems(dialog).join('\n').toStdString(), "");
    QTest::keyClick(dialog.findChild<QLineEdit*>("txtLCType"), Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
  }
  EXPECT_EQ(SetList().count(), sets);
  frmAddLCType dialog(editor_->Document(), SetList(), editor_->Grid(), prompts_, editor_.get());
  dialog.show();
  auto* name = dialog.findChild<QLineEdit*>("txtLCType");
  QTest::keyClicks(name, "Mine");
  QTest::keyClick(name, Qt::Key_Return);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // The dialog works on the editor's own list, which it was given, so the list grows by one at
  // once.
  EXPECT_EQ(SetList().count(), sets + 1);
  EXPECT_GE(SetList().findText("Mine"), 0);
}

}  // namespace
}  // namespace quaro::coefficients::forms::test
