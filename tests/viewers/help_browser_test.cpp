/*
 * Opens the help window on throwaway installation folders and checks what it shows, how it lays
 * itself out and how it closes. The constructor takes the folder and a prompts object, and by the
 * time it returns the page is either loaded or reported missing, so the tests look at the result
 * straight away. Messages land in the scripted prompts, where they can be counted and compared.
 * The twips conversion is checked separately with fixed figures.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTextBrowser>
#include <cmath>

#include "support/fixtures.h"
#include "support/temp_dir.h"
#include "viewers/frm_help_browser2.h"
#include "ui/scripted_prompts.h"
#include "viewers/twips.h"

namespace quaro::viewers {
namespace {

TEST(TwipsToPixels, RoundsAtTheScreensResolution) {
  struct Case {
    int twips;
    double dpi;
    int pixels;
  } cases[] = {{1440, 96, 96}, {720, 96, 48}, {300, 96, 20}, {300, 120, 25}, {720, 144, 72}, {10, 96, 1}, {0, 96, 0}};
  for (const Case& c : cases) EXPECT_EQ(TwipsToPixels(c.twips, c.dpi), c.pixels) << c.twips << " twips at " << c.dpi;
}

TEST(HelpBrowser, MissingPageIsToldWithItsFullPathAndTheWindowStaysEmpty) {
  test::TempDir install;
  ui::ScriptedPrompts prompts;
  frmHelpBrowser2 browser(install.path(), prompts);

  std::string expected = "The Quarolin Tool help file (" + (install.path() / "help" / "is_index.html").string() +
                         ") does not exist.";
  // Comparing the whole list also fails the test if a second message is shown.
  EXPECT_EQ(prompts.Messages(), (std::vector<ui::ShownMessage>{{expected, 48, ""}}));
  EXPECT_TRUE(browser.Browser()->toPlainText().isEmpty());
  EXPECT_EQ(browser.windowTitle(), "Quarolin Tool Help");
}

TEST(HelpBrowser, ShowsThePageOfTheInstallation) {
  test::TempDir install;
  std::filesystem::create_directory(install / "help");
  test::WriteFile(install / "help" / "is_index.html", "<html><body><h1>Impervious cover</h1></body></html>");
  ui::ScriptedPrompts prompts;
  frmHelpBrowser2 browser(install.path(), prompts);

  EXPECT_EQ(prompts.Count(ui::PromptKind::Message), 0) << prompts.Describe();
  EXPECT_TRUE(browser.Browser()->toPlainText().contains("Impervious cover"));
  EXPECT_EQ(browser.Browser()->source().toLocalFile().toStdString(), (install / "help" / "is_index.html").string());
}

TEST(HelpBrowser, ResizeKeepsTheBrowser720TwipsShorterAnd300TwipsNarrower) {
  test::TempDir install;
  ui::ScriptedPrompts prompts;
  frmHelpBrowser2 browser(install.path(), prompts);
  // Qt holds back the resize event of a hidden widget until it is shown, so the window has to be
  // visible for each resize below to lay out the controls at once.
  browser.show();
  int dpiX = browser.logicalDpiX();
  int dpiY = browser.logicalDpiY();
  const QSize sizes[] = {{800, 600}, {640, 480}, {1200, 900}, {700, 1000}};
  for (QSize size : sizes) {
    browser.resize(size);
    // The expected figures hold only if the window really took the requested size, which a minimum
    // size could prevent.
    ASSERT_EQ(browser.size(), size);
    // Worked out from the window's own dpi so that the test holds on other screens: at 96 dpi the
    // margins are 20 and 48 pixels, and an 800 x 600 window gets a 780 x 552 browser. The 300.0
    // keeps the division from truncating before lround.
    EXPECT_EQ(browser.Browser()->width(), size.width() - static_cast<int>(std::lround(300.0 * dpiX / 1440)));
    EXPECT_EQ(browser.Browser()->height(), size.height() - static_cast<int>(std::lround(720.0 * dpiY / 1440)));
    auto* close = browser.findChild<QPushButton*>("cmdClose");
    ASSERT_NE(close, nullptr);
    EXPECT_GE(close->y(), browser.Browser()->geometry().bottom()) << "Close lies below the page";
    EXPECT_LE(close->geometry().bottom(), size.height());
  }
}

TEST(HelpBrowser, CloseButtonClosesTheWindow) {
  test::TempDir install;
  ui::ScriptedPrompts prompts;
  frmHelpBrowser2 browser(install.path(), prompts);
  browser.show();
  browser.findChild<QPushButton*>("cmdClose")->click();
  EXPECT_FALSE(browser.isVisible());
}

}  // namespace
}  // namespace quaro::viewers
