// File > Exit with windows of the extension open: they close, each as its
// own close would, and the main window goes; a window that refuses to close
// keeps the desktop open.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QSignalSpy>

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

}  // namespace
}  // namespace quaro::test
