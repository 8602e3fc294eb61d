/*
 * Sends mouse events to the opened editor window and checks what they do to the edit box, the
 * current cell, the row menu, the scroll bar and the help browser. The tests run on the fixture's
 * window, which Open must have shown before a cell has a place to click. Clicks on cells go to the
 * grid's viewport, at a point that CentreOf works out.
 */
#include <gtest/gtest.h>

#include <QMenu>
#include <QScrollBar>

#include "editor_test_support.h"

namespace quaro::coefficients::forms::test {
namespace {

class GridMouseTest : public EditorTest {
 protected:
  // visualItemRect answers in viewport coordinates, so the point is only right for events sent to
  // Grid().viewport().
  QPoint CentreOf(int row, int col) const {
    return Grid().visualItemRect(editor_->Grid().Cell(row, col)).center();
  }
};

TEST_F(GridMouseTest, DoubleClickEditsTheClickedCell) {
  ASSERT_TRUE(Open());
  // As a user's double click arrives: a click, then the double click.
  QTest::mouseClick(Grid().viewport(), Qt::LeftButton, {}, CentreOf(3, 2));
  QTest::mouseDClick(Grid().viewport(), Qt::LeftButton, {}, CentreOf(3, 2));
  EXPECT_EQ(std::make_pair(Row(), Col()), std::make_pair(3, 2));
  ASSERT_TRUE(Editing());
  EXPECT_EQ(EditBox().text(), "Barren");
  EXPECT_TRUE(Button("cmdApply").isEnabled());
}

TEST_F(GridMouseTest, RightClickHidesTheEditBoxAndOffersTheRowMenuForTheCurrentRow) {
  ASSERT_TRUE(Open());
  MakeCurrent(1, 2);
  Press(Qt::Key_F2);
  ASSERT_TRUE(Editing());
  QTest::mouseClick(Grid().viewport(), Qt::RightButton, {}, CentreOf(3, 4));
  EXPECT_FALSE(Editing());
  EXPECT_EQ(std::make_pair(Row(), Col()), std::make_pair(1, 2)) << "a right click doesn't move the current cell";
  // mouseClick has already returned here, so the menu must pop up without a loop of its own.
  auto* menu = editor_->findChild<QMenu*>("MnuFGridRows");
  EXPECT_TRUE(menu->isVisible());
  menu->hide();
}

TEST_F(GridMouseTest, ScrollingHidesTheEditBox) {
  ASSERT_TRUE(Open());
  // Set A's three rows may all fit in the view; thirty more give the scroll bar a range, without
  // which setValue(5) would be cut to 0 and scroll nothing.
  for (int i = 0; i < 30; ++i) Trigger("MnuFGridAddRow");
  MakeCurrent(1, 1);
  Grid().scrollToTop();
  Press(Qt::Key_F2);
  ASSERT_TRUE(Editing());
  ASSERT_GT(Grid().verticalScrollBar()->maximum(), 0);
  Grid().verticalScrollBar()->setValue(5);
  EXPECT_FALSE(Editing());
}

TEST_F(GridMouseTest, HelpOpensTheHelpBrowserWithoutBlocking) {
  ASSERT_TRUE(Open());
  QTest::mouseClick(&Button("cmdHelp"), Qt::LeftButton);
  int browsers = 0;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->objectName() == "frmHelpBrowser2" && widget->isVisible()) ++browsers;
  EXPECT_EQ(browsers, 1);
  prompts_.Clear();  // the test installation has no help page, which the browser tells

  int asked = 0;
  frmISModelProps withHost(install_.path(), prompts_, [&] { ++asked; });
  ASSERT_TRUE(withHost.Form_Load());
  QTest::mouseClick(withHost.findChild<QPushButton*>("cmdHelp"), Qt::LeftButton);
  EXPECT_EQ(asked, 1) << "the host's own help browser is used when there is one";
}

}  // namespace
}  // namespace quaro::coefficients::forms::test
