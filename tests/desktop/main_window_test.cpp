/*
 * Checks the command bars of the desktop window and the extension that stands behind them, with a
 * host of its own for each test. Menu texts carry mnemonic marks, so they are compared after
 * WithoutMnemonic. The menu and the toolbar's drop-down must offer the same commands in the same
 * order. A change of the extension's state goes from its check box to the extension's config, and
 * through a signal that the test connects itself to the bars, which then enable or disable the
 * actions.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include "command_bars.h"
#include "desktop_host.h"
#include "extension_loader.h"
#include "extensions_dialog.h"
#include "mnemonics.h"
#include "select_by_attributes_dialog.h"
#include "table_of_contents.h"

namespace quaro::test {
namespace {

using desktop::ExtensionsDialog;

// Goes through all descendants, not just direct children, and returns a line such as "QLabel under
// frmMain" for each one without a name. The tests compare the list with an empty one, so a failure
// prints which objects are meant.
std::vector<std::string> UnnamedObjects(const QObject& root) {
  std::vector<std::string> unnamed;
  for (const QObject* child : root.findChildren<QObject*>()) {
    // Other objects, such as layouts, may stay unnamed: only widgets and actions are held to the
    // rule.
    const bool isUi = qobject_cast<const QWidget*>(child) != nullptr || qobject_cast<const QAction*>(child) != nullptr;
    if (isUi && child->objectName().isEmpty()) {
      unnamed.push_back(QString("%1 under %2").arg(child->metaObject()->className(), child->parent()->objectName()).toStdString());
    }
  }
  return unnamed;
}

// The items as the user reads them (the host marks their mnemonics).
QStringList Texts(const QMenu& menu) {
  QStringList texts;
  for (const QAction* action : menu.actions()) texts << (action->isSeparator() ? "-" : desktop::WithoutMnemonic(action->text()));
  return texts;
}

const QStringList kQuaroItems{"Run Quarolin...",        "View QUARO Parameters for a Layer...",
                              "View QUARO Metadata for a Layer...", "Change Coefficients...",
                              "-",                      "Help...",
                              "About QUARO..."};

TEST(DesktopWindow, EveryWidgetAndActionHasAnObjectName) {
  DesktopHost host;
  host.Window().show();
  EXPECT_EQ(UnnamedObjects(host.Window()), std::vector<std::string>{});

  ExtensionsDialog extensions(desktop::LoadedExtensions(host.Application()));
  EXPECT_EQ(UnnamedObjects(extensions), std::vector<std::string>{});
}

TEST(DesktopWindow, TheQuarolinMenuAndToolbarListTheCommandsInOrder) {
  DesktopHost host;
  const auto& bars = host.Window().Bars();
  // Also guards the next line, since front() on an empty list is undefined.
  ASSERT_EQ(bars.Menus().size(), 1u);
  const QMenu& menu = *bars.Menus().front();
  EXPECT_EQ(desktop::WithoutMnemonic(menu.title()), "Quarolin Tools");
  EXPECT_TRUE(host.Window().menuBar()->actions().contains(menu.menuAction()));
  EXPECT_EQ(Texts(menu), kQuaroItems);

  ASSERT_EQ(bars.ToolBars().size(), 1u);
  const QToolBar& toolBar = *bars.ToolBars().front();
  EXPECT_EQ(toolBar.windowTitle(), "Quarolin Tools");
  const auto buttons = toolBar.findChildren<QToolButton*>();
  // A toolbar can hold tool buttons besides the one wanted, so the drop-down is recognised by
  // having a menu.
  const auto withMenu = std::find_if(buttons.begin(), buttons.end(), [](QToolButton* b) { return b->menu() != nullptr; });
  ASSERT_NE(withMenu, buttons.end());
  EXPECT_EQ((*withMenu)->text(), "Quarolin Tools");
  EXPECT_EQ(Texts(*(*withMenu)->menu()), kQuaroItems);
  // One command per subtype: both bars show the same actions.
  EXPECT_EQ(menu.actions().front(), (*withMenu)->menu()->actions().front());
  EXPECT_EQ(menu.actions().front()->statusTip(), "Run Quarolin...");
}

TEST(DesktopWindow, SwitchingTheExtensionOffDisablesItsCommandsAndOnAgainEnablesThem) {
  DesktopHost host;
  const QMenu& menu = *host.Window().Bars().Menus().front();
  // If the command were disabled from the start, finding it disabled later would prove nothing.
  ASSERT_TRUE(menu.actions().front()->isEnabled());

  ExtensionsDialog dialog(desktop::LoadedExtensions(host.Application()));
  // The dialog and the bars are joined only by this signal here. It must be connected before the
  // box is changed, so that the bars ask for the new state.
  QObject::connect(&dialog, &ExtensionsDialog::statesChanged, &host.Window().Bars(), &desktop::CommandBars::RefreshStates);
  QStringList captions;
  QCheckBox* quarolin = nullptr;
  // The box is found by its caption, and all captions are kept so that a failure can print them.
  for (QCheckBox* box : dialog.CheckBoxes()) {
    captions << desktop::WithoutMnemonic(box->text());
    if (captions.back() == "Quarolin Tools") quarolin = box;
  }
  EXPECT_TRUE(captions.contains("Raster Analysis")) << captions.join(", ").toStdString();
  ASSERT_NE(quarolin, nullptr);
  EXPECT_TRUE(quarolin->isChecked());

  // Null if there is no such extension and also if it has no config interface. The next line
  // covers both.
  auto* config = dynamic_cast<host::IExtensionConfig*>(host.Application().FindExtension("QUARO_EXT.clsExtension"));
  ASSERT_NE(config, nullptr);
  quarolin->setChecked(false);
  // State 2 is switched off and state 1, checked below, is switched on.
  EXPECT_EQ(config->State(), 2);
  for (const QAction* action : menu.actions()) {
    // Separators are actions too but stand for no command, so their state is not checked.
    if (!action->isSeparator()) {
      EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    }
  }
  quarolin->setChecked(true);
  EXPECT_EQ(config->State(), 1);
  EXPECT_TRUE(menu.actions().back()->isEnabled());
}

// Hidden windows stay in Qt's list of top-level widgets, so only visible ones are counted.
int VisibleTopLevelWindows() {
  int count = 0;
  for (const QWidget* widget : QApplication::topLevelWidgets()) count += widget->isVisible() && widget->isWindow() ? 1 : 0;
  return count;
}

TEST(DesktopWindow, AClickReachesTheCommandWhichOpensItsWindowOnce) {
  DesktopHost host;
  host.Window().show();
  // The main window is already in this count, which is why the checks below look at the difference
  // and not at a fixed number.
  const int before = VisibleTopLevelWindows();
  QAction* about = host.Window().Bars().Menus().front()->actions().back();
  ASSERT_EQ(desktop::WithoutMnemonic(about->text()), "About QUARO...");
  about->trigger();
  EXPECT_EQ(VisibleTopLevelWindows(), before + 1);
  // The window is still open, so the second call must use it again: the count stays at one more
  // than before.
  about->trigger();
  EXPECT_EQ(VisibleTopLevelWindows(), before + 1);
}

}  // namespace
}  // namespace quaro::test
