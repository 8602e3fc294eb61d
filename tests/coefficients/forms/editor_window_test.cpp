/*
 * Checks how the window resizes and what happens to unsaved edits when it is closed. The layout
 * test compares captions with cell edges in window coordinates, before and after growing the
 * window. The closing tests type a 7 into Water's High cell, script the answer to the save
 * question, and then look at the window, the prompts and the store on disk.
 */
#include <gtest/gtest.h>

#include <QLabel>

#include "editor_test_support.h"
#include "support/fixtures.h"

namespace quaro::coefficients::forms::test {
namespace {

const std::string kQuitQuestion =
    "Changes to the coefficient set have not been saved. \r\n"
    " Click 'Yes' to save changes, 'No' to quit, or 'Cancel' to return.";

class EditorWindowTest : public EditorTest {
 protected:
  // The cell's left and right edges in the window's coordinates, the grid
  // line after it included.
  std::pair<int, int> CellEdges(int row, int col) const {
    // CellRect is relative to the grid, so the grid's position is added. QRect::right() is left +
    // width - 1, hence the + 1 below: a cell at 10 that is 50 wide gives 10 and 60.
    QRect cell = editor_->Grid().CellRect(row, col).translated(Grid().pos());
    return {cell.left(), cell.right() + 1};
  }
  QRect Caption(const char* name) const { return editor_->findChild<QLabel*>(name)->geometry(); }
};

TEST_F(EditorWindowTest, TheGridGrowsWithTheWindowAndTheCaptionsStayOverTheirColumns) {
  ASSERT_TRUE(Open());
  EXPECT_LT(editor_->minimumSize().width(), editor_->maximumSize().width()) << "the window can be resized";
  EXPECT_LT(editor_->minimumSize().height(), editor_->maximumSize().height());
  // The first pass adds nothing and so checks the layout as opened; the second checks it after
  // growing by 300 by 200.
  for (QSize grow : {QSize(0, 0), QSize(300, 200)}) {
    SCOPED_TRACE(grow.width());
    QSize gridBefore = Grid().size();
    editor_->resize(editor_->size() + grow);
    // Lets the pending resize and layout events run before anything is measured.
    QApplication::processEvents();
    EXPECT_EQ(Grid().size(), gridBefore + grow) << "the grid takes all the room the window gains";
    EXPECT_EQ(Caption("Label1_1").left(), CellEdges(1, 1).first) << "\"Class\" starts over Value";
    EXPECT_EQ(Caption("Label1_1").right(), CellEdges(1, 2).second) << "and ends over Name";
    EXPECT_EQ(Caption("Label1_2").left(), CellEdges(1, 3).first) << "\"Coefficients\" spans High to Low";
    EXPECT_EQ(Caption("Label1_2").right(), CellEdges(1, 5).second);
    EXPECT_LE(Caption("Label1_2").bottom(), Grid().y());
    for (const char* button : {"cmdApply", "cmdHelp", "cmdPaste"})
      EXPECT_TRUE(editor_->rect().contains(Button(button).geometry())) << button;
  }
  EXPECT_EQ(Grid().columnWidth(2), Grid().columnWidth(3)) << "the numbers keep their width; the names take the rest";
}

TEST_F(EditorWindowTest, ClosingTheWindowWithUnsavedChangesAsksAsQuitDoes) {
  struct Case {
    ui::Answer answer;
    bool closes;
    std::string storedWater;
  } cases[] = {
      {ui::Answer::Cancel, false, "11,Water,0,0,0"},
      {ui::Answer::No, true, "11,Water,0,0,0"},
      {ui::Answer::Yes, true, "11,Water,7,0,0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.answer));
    // Each pass starts from the sample store, whatever an earlier answer saved.
    quaro::test::WriteFile(Store(), SampleStoreXml());
    ASSERT_TRUE(Open());
    MakeCurrent(1, 3);
    Type("7");
    prompts_.Clear();
    prompts_.AnswerWith(c.answer);
    // The window may refuse the close, as it must after Cancel, and then stays visible.
    editor_->close();  // as the window's close button does
    EXPECT_EQ(prompts_.Messages(), (std::vector<ui::ShownMessage>{{kQuitQuestion, 3, ""}}));
    EXPECT_EQ(editor_->isVisible(), !c.closes);
    // The first line is Water, whose third field is High: it reads 7 after Yes and stays 0 after
    // No or Cancel.
    EXPECT_EQ(ClassLines(ReadStore(Store()), "Set A")[0], c.storedWater);
    if (!c.closes) {
      EXPECT_EQ(Cell(1, 3), "7") << "Cancel keeps the edit";
    }
  }
}

TEST_F(EditorWindowTest, ClosingACleanWindowOrAfterQuitAsksNothing) {
  ASSERT_TRUE(Open());
  EXPECT_TRUE(editor_->close());
  EXPECT_TRUE(prompts_.Shown().empty()) << prompts_.Describe();

  ASSERT_TRUE(Open());
  MakeCurrent(1, 3);
  Type("7");
  // A single answer is scripted, for the question that Quit asks; the count below shows that
  // closing did not ask again.
  prompts_.AnswerWith(ui::Answer::No);
  QTest::mouseClick(&Button("cmdQuit"), Qt::LeftButton);
  EXPECT_FALSE(editor_->isVisible());
  EXPECT_EQ(prompts_.Count(ui::PromptKind::Message), 1) << "Quit asked; closing asks no second time";
}

TEST_F(EditorWindowTest, AFailedSaveOnClosingKeepsTheWindowOpen) {
  ASSERT_TRUE(Open());
  MakeCurrent(1, 3);
  Type("7");
  {
    // The inner block ends the blocker right after the close, so that the store can be written
    // again for the rest of the test.
    StoreWriteBlocker blocked(Etc());
    prompts_.AnswerWith(ui::Answer::Yes);
    editor_->close();
  }
  ASSERT_EQ(reports_.size(), 1u) << "the failed write is reported";
  // The report was expected; left in the list, it would fail the test in TearDown.
  reports_.clear();
  EXPECT_TRUE(editor_->isVisible());
  EXPECT_TRUE(editor_->Modified());
  // The save question was shown first, so the failure message is the last one.
  EXPECT_EQ(MessageTexts().back(),
            "Failed To Save XML - verify the permissions to write to file '" + Store().string() + "'.");
}

}  // namespace
}  // namespace quaro::coefficients::forms::test
