/*
 * Builds the about box with given versions and settings and reads its labels back by object name.
 * The names are therefore part of what is tested: renaming a widget in the form breaks these
 * lookups.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "viewers/frm_is_about.h"

namespace quaro::viewers {
namespace {

QString LabelText(const QWidget& form, const char* name) {
  auto* label = form.findChild<QLabel*>(name);
  // A missing label gives a marker such as "<no lblTitle>", so the comparison fails with a
  // readable text instead of a null pointer crash.
  return label ? label->text() : QString("<no %1>").arg(name);
}

TEST(AboutBox, ShowsTheVersionGiven) {
  frmISAbout about(Version{8, 0, 2});
  EXPECT_EQ(LabelText(about, "lblVersion"), "Version 8.0.2");
  // The temporary form lives to the end of this statement, long enough for its label to be read.
  EXPECT_EQ(frmISAbout(Version{1, 12, 30}).findChild<QLabel*>("lblVersion")->text(), "Version 1.12.30");
}

TEST(AboutBox, FixedTextsAndTheSettingsDisclaimer) {
  AboutSettings settings;
  settings.credits = "Made by the team.";
  settings.contact = "Write to us.";
  frmISAbout about(Version{1, 0, 0}, settings);
  EXPECT_EQ(about.windowTitle(), "About Quarolin Tool");
  EXPECT_EQ(LabelText(about, "lblTitle"), "Quarolin Tool");
  EXPECT_EQ(LabelText(about, "lblDescription"),
            "The Quarolin Tool uses a land cover grid to estimate the impervious surface area for polygon features "
            "within a shapefile based on coefficients of imperviousness for each land cover type.");
  // Credits and contact are joined by LF, CR, LF, and the label keeps these characters unchanged.
  EXPECT_EQ(LabelText(about, "lblDisclaimer"), "Made by the team.\n\r\nWrite to us.");
}

TEST(AboutBox, DefaultSettingsGiveCreditsAndContact) {
  AboutSettings defaults;
  EXPECT_FALSE(defaults.credits.empty());
  EXPECT_FALSE(defaults.contact.empty());
  EXPECT_EQ(DisclaimerText(defaults), defaults.credits + "\n\r\n" + defaults.contact);
}

TEST(AboutBox, OkClosesTheWindow) {
  frmISAbout about(Version{1, 0, 0});
  about.show();
  about.findChild<QPushButton*>("cmdOK")->click();
  // click() runs the connected slot directly, so the window is closed by now without an event
  // loop.
  EXPECT_FALSE(about.isVisible());
}

}  // namespace
}  // namespace quaro::viewers
