/*
 * Checks the window that collects error reports, first by calling the dialog directly and then
 * through the error module. Reports add up in one window, which can be closed and shown again
 * without losing its text.
 */
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <stdexcept>

#include "errors/error_handling.h"
#include "errors/trap.h"
#include "viewers/error_log_window.h"

namespace quaro::viewers {
namespace {

TEST(ErrorLogWindow, AppendsReportsInOrderAndShowsItself) {
  QtErrorDialog dialog;
  EXPECT_FALSE(dialog.Visible());
  dialog.AppendErrorText("first\r\n\tline\r\n");
  dialog.AppendErrorText("second\r\n");
  dialog.SetVisible(true);
  EXPECT_TRUE(dialog.Visible());
  // Reports arrive with CR LF, but the text read back has LF alone.
  EXPECT_EQ(dialog.Window()->Text(), "first\n\tline\nsecond\n");
  auto* text = dialog.Window()->findChild<QPlainTextEdit*>("txtErrorLog");
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->isReadOnly());
}

TEST(ErrorLogWindow, ClosedWindowKeepsItsTextAndComesBackWithTheNextReport) {
  QtErrorDialog dialog;
  dialog.AppendErrorText("one\r\n");
  dialog.SetVisible(true);
  // Closing just hides the window: the next report is appended to the old text.
  dialog.Window()->close();
  EXPECT_FALSE(dialog.Visible());
  dialog.AppendErrorText("two\r\n");
  dialog.SetVisible(true);
  EXPECT_TRUE(dialog.Visible());
  EXPECT_EQ(dialog.Window()->Text(), "one\ntwo\n");
}

TEST(ErrorLogWindow, TakesTheReportsOfTheErrorModule) {
  ErrorHandling::Install(QtErrorDialogFactory(), nullptr);
  // Reporting catches the exception and passes it to the installed dialog, so neither throw leaves
  // the test. The second report joins the first in the same window.
  Reporting({"cmdFirst_Click", "frmTest"}, [] { throw std::runtime_error("first failure"); });
  Reporting({"cmdSecond_Click", "frmTest"}, [] { throw std::runtime_error("second failure"); });

  auto* dialog = dynamic_cast<QtErrorDialog*>(ErrorHandling::Dialog());
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->Visible());
  QString text = dialog->Window()->Text();
  EXPECT_TRUE(
      text.startsWith("Record Call Stack Sequence - Bottom line is error line.\n\n\tcmdFirst_Click frmTest \n"));
  int first = text.indexOf("first failure");
  int second = text.indexOf("second failure");
  EXPECT_GE(first, 0);
  EXPECT_GT(second, first);
  // ErrorHandling is shared by the whole process, so the dialog is released and the factory taken
  // out before the next test.
  ErrorHandling::ReleaseDialog();
  ErrorHandling::Install(nullptr, nullptr);
  EXPECT_EQ(ErrorHandling::Dialog(), nullptr);
}

}  // namespace
}  // namespace quaro::viewers
