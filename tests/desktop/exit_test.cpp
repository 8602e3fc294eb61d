// File > Exit with windows of the extension open: they close, each as its
// own close would, and the main window goes; a window that refuses to close
// keeps the desktop open, and a Cancel to a window's question closes none.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "command_bars.h"
#include "desktop_host.h"

namespace quaro::test {
namespace {

QAction& MenuItem(desktop::MainWindow& window, const QString& text) {
  QAction* action = window.Bars().FindCommand(text);
  if (action == nullptr) throw std::runtime_error("no menu item " + text.toStdString());
  return *action;
}

QAction& ExitAction(desktop::MainWindow& window) {
  auto* action = window.findChild<QAction*>("actionExit");
  if (action == nullptr) throw std::runtime_error("no File > Exit");
  return *action;
}

QWidget& TopLevel(const char* objectName) {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->objectName() == objectName && widget->isVisible()) return *widget;
  throw std::runtime_error(std::string("no visible window ") + objectName);
}

QStringList VisibleWindows() {
  QStringList names;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->isVisible()) names << widget->objectName();
  names.sort();
  return names;
}

// A window with unsaved work whose user answers Cancel.
class RefusingWindow : public QWidget {
 public:
  RefusingWindow() { setObjectName("refusingWindow"); }

 protected:
  void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

TEST(DesktopExit, ExitClosesEveryWindowOfTheExtensionAndThenItself) {
  DesktopHost host;
  desktop::MainWindow& window = host.Window();
  window.show();
  for (const char* command : {"Run Quarolin...", "Change Coefficients...", "Help...", "About QUARO..."})
    MenuItem(window, command).trigger();
  ASSERT_EQ(VisibleWindows(),
            (QStringList{"frmHelpBrowser2", "frmISAbout", "frmISModelProps", "frmISParams", "mainWindow"}));
  QSignalSpy closed(&window, &desktop::MainWindow::closed);

  ExitAction(window).trigger();
  EXPECT_EQ(VisibleWindows(), QStringList{});
  EXPECT_EQ(closed.count(), 1) << "the application is told to end";
}

TEST(DesktopExit, AWindowThatRefusesToCloseKeepsTheDesktopOpen) {
  DesktopHost host;
  desktop::MainWindow& window = host.Window();
  window.show();
  RefusingWindow refusing;
  refusing.show();
  QSignalSpy closed(&window, &desktop::MainWindow::closed);

  ExitAction(window).trigger();
  EXPECT_TRUE(window.isVisible());
  EXPECT_TRUE(refusing.isVisible());
  EXPECT_EQ(closed.count(), 0);
}

// Answers the next message box with the given button, and keeps its text.
class BoxAnswer {
 public:
  explicit BoxAnswer(QMessageBox::StandardButton button) {
    QObject::connect(&timer_, &QTimer::timeout, [this, button] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box == nullptr || !box->isVisible() || box->button(button) == nullptr) continue;
        texts_ << box->text();
        box->button(button)->click();
      }
    });
    timer_.start(20);
  }
  const QStringList& Texts() const { return texts_; }

 private:
  QTimer timer_;
  QStringList texts_;
};

TEST(DesktopExit, CancelInTheEditorsQuestionLeavesEveryWindowOpen) {
  DesktopHost host;
  desktop::MainWindow& window = host.Window();
  window.show();
  for (const char* command : {"Run Quarolin...", "Change Coefficients..."}) MenuItem(window, command).trigger();
  // A coefficient typed into the editor's current cell and left unsaved.
  QWidget& editor = TopLevel("frmISModelProps");
  auto* grid = editor.findChild<QTableWidget*>("grdLCDef");
  auto* editBox = editor.findChild<QLineEdit*>("txtActiveCell");
  ASSERT_TRUE(grid != nullptr && editBox != nullptr);
  QTest::keyClicks(grid, "7");
  QTest::keyClick(editBox, Qt::Key_Return);
  ASSERT_TRUE(editor.findChild<QPushButton*>("cmdApply")->isEnabled()) << "the editor holds a change";
  QSignalSpy closed(&window, &desktop::MainWindow::closed);
  {
    BoxAnswer cancel(QMessageBox::Cancel);
    ExitAction(window).trigger();
    ASSERT_EQ(cancel.Texts().size(), 1) << "the editor asks about its unsaved changes";
  }
  EXPECT_EQ(VisibleWindows(), (QStringList{"frmISModelProps", "frmISParams", "mainWindow"}));
  EXPECT_EQ(closed.count(), 0);

  // No: the changes are dropped and everything closes, asked once.
  BoxAnswer no(QMessageBox::No);
  ExitAction(window).trigger();
  EXPECT_EQ(no.Texts().size(), 1);
  EXPECT_EQ(VisibleWindows(), QStringList{});
  EXPECT_EQ(closed.count(), 1);
}

}  // namespace
}  // namespace quaro::test
