/*
 * Follows a new coefficient set from the New... button through the modal dialog into the grid, the
 * set list and, after a save, the store. The click on the button doesn't return until the dialog
 * closes, so RunNew hands the work on the dialog to a callback that runs inside the dialog's own
 * event loop. The store is read again from its file to tell what was saved from what exists only
 * in the window.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QTimer>
#include <functional>

#include "editor_test_support.h"
#include "support/fixtures.h"
#include "viewers/object_names.h"

namespace quaro::coefficients::forms::test {
namespace {

class NewSetTest : public EditorTest {
 protected:
  // Clicks New... and lets `fill` work on the modal dialog while it is shown.
  void RunNew(std::function<void(QDialog&)> fill) {
    bool seen = false;
    // Queued before the click, since the click blocks in the modal dialog; the zero timer then
    // fires in the dialog's event loop. If no dialog is up, seen stays false and the expectation
    // after the click fails.
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      seen = true;
      fill(*dialog);
      if (dialog->isVisible()) dialog->reject();  // never leave the test hanging
    });
    QTest::mouseClick(&Button("cmdNew"), Qt::LeftButton);
    EXPECT_TRUE(seen) << "the dialog was not shown";
    // Offscreen, the closed dialog hands the activation back to no one.
    editor_->activateWindow();
    // Keys sent by later steps of a test need an active window with the focus.
    EXPECT_TRUE(QTest::qWaitForWindowActive(editor_.get()));
  }
  static void Name(QDialog& dialog, const char* name) {
    dialog.findChild<QLineEdit*>("txtLCType")->setText(QString::fromUtf8(name));
  }
  static void Click(QDialog& dialog, const char* button) {
    QTest::mouseClick(dialog.findChild<QPushButton*>(button), Qt::LeftButton);
  }
};

TEST_F(NewSetTest, ModelledOnAFiveClassSetThenSaved) {
  ASSERT_TRUE(Open());
  RunNew([](QDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Add Coefficient Set");
    EXPECT_EQ(quaro::test::UnnamedControls(dialog), std::vector<std::string>{});
    auto* model = dialog.findChild<QComboBox*>("cboLCType");
    EXPECT_EQ(model->count(), 3);
    EXPECT_FALSE(model->isEnabled());
    dialog.findChild<QCheckBox*>("ChkModelAfter")->setChecked(true);
    EXPECT_TRUE(model->isEnabled());
    // Position 1 is Five, whose five classes must then appear in the grid.
    model->setCurrentIndex(1);
    // The blanks around the name are trimmed: the list shows "Copy of Five".
    Name(dialog, "  Copy of Five ");
    Click(dialog, "cmdOK");
    EXPECT_FALSE(dialog.isVisible());
  });
  EXPECT_EQ(SetList().count(), 4);
  EXPECT_EQ(SetList().currentText(), "Copy of Five");
  // Positions count from 0, so the new set stands last, after the three of the store.
  EXPECT_EQ(editor_->ShownSetPosition(), 3);
  EXPECT_TRUE(Button("cmdApply").isEnabled());
  ASSERT_EQ(editor_->Grid().Rows(), 6);
  EXPECT_EQ(RowText(1), "1|1|One|90|80|70");
  EXPECT_EQ(RowText(5), "5|5|Five|3|2|1");
  EXPECT_EQ(ReadStore(Store()).ISLCDefs().Count(), 3) << "nothing is stored before a save";

  MakeCurrent(1, 2);
  // Typing replaces the cell's text: One becomes X, in the copy alone.
  Type("X");
  QTest::mouseClick(&Button("cmdApply"), Qt::LeftButton);
  clsISModelProperties stored = ReadStore(Store());
  ASSERT_EQ(stored.ISLCDefs().Count(), 4);
  EXPECT_EQ(stored.ISLCDefs().Item(4).LCType(), "Copy of Five");
  std::vector<std::string> copy = ClassLines(stored, "Copy of Five");
  ASSERT_EQ(copy.size(), 5u);
  EXPECT_EQ(copy[0], "1,X,90,80,70");
  EXPECT_EQ(ClassLines(stored, "Five")[0], "1,One,90,80,70") << "the model stays as it was";
}

TEST_F(NewSetTest, WithoutAModelGivesTwoEmptyRowsThatAreNotSaved) {
  ASSERT_TRUE(Open());
  RunNew([](QDialog& dialog) {
    dialog.findChild<QCheckBox*>("ChkModelAfter")->setChecked(true);  // but no set chosen
    Name(dialog, "Fresh");
    Click(dialog, "cmdOK");
  });
  // The heading row and two blank rows. Being wholly empty, both are left out of the save, so the
  // set is stored with no classes.
  ASSERT_EQ(editor_->Grid().Rows(), 3);
  EXPECT_EQ(RowText(0), "|Value|Name|High|Medium|Low");
  EXPECT_EQ(RowText(1), "|||||");
  EXPECT_EQ(RowText(2), "|||||");
  QTest::mouseClick(&Button("cmdApply"), Qt::LeftButton);
  clsISModelProperties stored = ReadStore(Store());
  const clsISLCDef* fresh = stored.ISLCDefs().Find("Fresh");
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->LCClasses().Count(), 0);
}

TEST_F(NewSetTest, NeverSavedSetIsGoneAfterQuitWithNo) {
  ASSERT_TRUE(Open());
  std::string before = quaro::test::ReadFile(Store());
  RunNew([](QDialog& dialog) {
    Name(dialog, "Draft");
    Click(dialog, "cmdOK");
  });
  ASSERT_EQ(SetList().currentText(), "Draft");
  prompts_.AnswerWith(ui::Answer::No);
  QTest::mouseClick(&Button("cmdQuit"), Qt::LeftButton);
  EXPECT_EQ(prompts_.Count(ui::PromptKind::Message), 1) << "New... left the editor modified";
  EXPECT_FALSE(editor_->isVisible());
  EXPECT_EQ(quaro::test::ReadFile(Store()), before);
}

TEST_F(NewSetTest, NameInUseInAnyCaseOrBlankIsRefused) {
  ASSERT_TRUE(Open());
  for (const char* name : {"set a", "   "}) {
    // Emptied for each name, so that the message at position 0 belongs to this round.
    prompts_.Clear();
    RunNew([&](QDialog& dialog) {
      Name(dialog, name);
      Click(dialog, "cmdOK");
      EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open";
    });
    // The name is quoted as typed: for the second name, three blanks stand between the quotes,
    // untrimmed.
    EXPECT_EQ(prompts_.Messages().at(0),
              (ui::ShownMessage{std::string("Coefficient Set must be unique - '") + name + "' is already defined.", 48,
                                ""}));
    EXPECT_EQ(SetList().count(), 3);
    EXPECT_FALSE(editor_->Modified());
  }
}

// OK with an empty name closes the dialog as Cancel does, unlike a name of blanks, which is
// refused with a message.
TEST_F(NewSetTest, CancelOrAnEmptyNameChangesNothing) {
  ASSERT_TRUE(Open());
  for (const char* button : {"cmdCancel", "cmdOK"}) {
    RunNew([&](QDialog& dialog) {
      if (std::string(button) == "cmdCancel") Name(dialog, "Never");
      Click(dialog, button);
      EXPECT_FALSE(dialog.isVisible()) << button;
    });
    EXPECT_EQ(SetList().count(), 3) << button;
    EXPECT_EQ(SetList().currentIndex(), 0) << button;
    EXPECT_EQ(RowText(3), "3|31|Barren|10|5|2") << button;
    EXPECT_FALSE(editor_->Modified()) << button;
    EXPECT_FALSE(Button("cmdApply").isEnabled()) << button;
  }
}

TEST_F(NewSetTest, UnsavedChangesAreSavedFirstOrNewStops) {
  ASSERT_TRUE(Open());
  MakeCurrent(1, 2);
  Type("W");
  prompts_.AnswerWith(ui::Answer::No);
  // Clicked without RunNew, which would fail when no dialog appears.
  QTest::mouseClick(&Button("cmdNew"), Qt::LeftButton);  // No: no dialog
  const std::string question =
      "Changes to the current coefficient set must be saved before adding a new coefficient set. \r\n"
      " Click 'Yes' to save changes and proceed, or 'No' to return.";
  EXPECT_EQ(prompts_.Messages().at(0), (ui::ShownMessage{question, 4, ""}));

  prompts_.AnswerWith(ui::Answer::Yes);
  RunNew([](QDialog& dialog) { Click(dialog, "cmdCancel"); });
  // The save came before the dialog opened, so cancelling the dialog doesn't undo it.
  EXPECT_EQ(ClassLines(ReadStore(Store()), "Set A")[0], "11,W,0,0,0");
  EXPECT_FALSE(editor_->Modified());
}

}  // namespace
}  // namespace quaro::coefficients::forms::test
