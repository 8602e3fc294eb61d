/*
 * Tests the checks that the dialog's choices go through, by calling ValidateForm directly and by
 * clicking the run button. The fixture puts the sample layers on the map and opens the dialog; a
 * test then clears or fills controls by object name and compares the prompts, the focus and the
 * recorded runs with what it expects. Prompts pile up during a test, so they are cleared before an
 * action whose messages are to be compared alone.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>

#include "dialog_test_support.h"
#include "setup/frm_is_pdensity.h"
#include "setup/setup_texts.h"

namespace quaro::setup::test {
namespace {

class ValidateFormTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    // The layers come before Open, so the dialog opens on a map that already has them.
    AddSampleLayers();
    Open();
  }
};

// Everything wrong at first; each step puts one more check right, so the
// next message shows that the checks run in order and stop at the first.
TEST_F(ValidateFormTest, ChecksRunInOrderAndTheFirstFailureDecidesMessageAndFocus) {
  Child<QPushButton>(*dialog, "cmdDSAdd").click();
  auto& rowTheme = Combo("cboDSTheme_0");
  auto& rowClass = Combo("cboDSToClass_0");
  // Index -1 leaves a combo without a selection. The row's class needs no clearing: step 9 relies
  // on it being still unchosen.
  rowTheme.setCurrentIndex(-1);
  Combo("cboAnalysisTheme").setCurrentIndex(-1);
  Combo("cboLCTheme").setCurrentIndex(-1);
  Combo("cboLCUnits").setCurrentIndex(-1);
  Combo("cboLCType").setCurrentIndex(-1);

  // After putRight has run, message and focus tell what the next failing check must give; both are
  // null when the form passes. Step 2, for example, chooses in cboAnalysisTheme and then expects
  // kNoLCTheme with the focus on cboLCTheme.
  struct Step {
    std::function<void()> putRight;
    const char* message;
    const char* focus;
  };
  const std::vector<Step> steps = {
      {[] {}, texts::kNoAnalysisTheme, "cboAnalysisTheme"},
      {[&] { Combo("cboAnalysisTheme").setCurrentIndex(0); }, texts::kNoLCTheme, "cboLCTheme"},
      // Choosing the grid picks its unit; the user can still clear it.
      {[&] {
         Combo("cboLCTheme").setCurrentIndex(0);
         Combo("cboLCUnits").setCurrentIndex(-1);
       },
       texts::kNoLCUnits, "cboLCUnits"},
      {[&] { Combo("cboLCUnits").setCurrentIndex(1); }, texts::kNoLCType, "cboLCType"},
      {[&] { Combo("cboLCType").setCurrentIndex(0); }, texts::kNoAnalysisUnit, "cboAnalysisUnit"},
      {[&] { Combo("cboAnalysisUnit").setCurrentIndex(0); }, texts::kNoPopDensity, "optPopDensity_0"},
      {[&] { Option(2).setChecked(true); }, texts::kNoOutputTheme, "txtOutputTheme"},
      {[&] { Box("txtOutputTheme").setText("out.shp"); }, texts::kNoDSTheme, "cboDSTheme_0"},
      {[&] { rowTheme.setCurrentIndex(0); }, texts::kNoDSClass, "cboDSToClass_0"},
      {[&] { rowClass.setCurrentIndex(0); }, nullptr, nullptr},
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i + 1));
    steps[i].putRight();
    prompts.Clear();
    // Takes the focus off the control that the step before left it on, so that only this call of
    // ValidateForm can put it where the step expects.
    dialog->setFocus();
    // The argument is the index of the last added row: 0 here with one row, 1 with two rows and -1
    // with none.
    const bool passed = dialog->ValidateForm(0);
    EXPECT_EQ(passed, steps[i].message == nullptr);
    if (!steps[i].message) {
      EXPECT_TRUE(prompts.Shown().empty()) << prompts.Describe();
      continue;
    }
    // Comparing the whole list, not just its first entry, shows that no later check added a
    // message of its own.
    EXPECT_EQ(prompts.Messages(), (std::vector<ui::ShownMessage>{{steps[i].message, 48, ""}}));
    EXPECT_EQ(FocusedName(), steps[i].focus);
  }
}

TEST_F(ValidateFormTest, UncheckedRowsAreNotLookedAt) {
  auto& add = Child<QPushButton>(*dialog, "cmdDSAdd");
  add.click();
  add.click();
  // Row 0 is unchecked and then loses its theme, which would fail the form if the row were looked
  // at. Row 1 stays checked and needs only a class, as its theme is already chosen when the row is
  // added.
  Child<QCheckBox>(*dialog, "chkDSApply_0").setChecked(false);
  Combo("cboDSTheme_0").setCurrentIndex(-1);
  Combo("cboDSToClass_1").setCurrentIndex(0);
  Combo("cboAnalysisUnit").setCurrentIndex(0);
  Option(0).setChecked(true);
  Box("txtOutputTheme").setText("out.shp");
  EXPECT_TRUE(dialog->ValidateForm(1)) << prompts.Describe();
}

TEST_F(ValidateFormTest, CalculateWithIncompleteDensityChoicesShowsTheDensityDialog) {
  Combo("cboAnalysisUnit").setCurrentIndex(0);
  // This option needs the density dialog's choices; options 0 and 2 pass in the tests above
  // without them.
  Option(3).setChecked(true);
  Box("txtOutputTheme").setText("out.shp");
  // No density dialog exists until a check needs one; the ValidateForm call below brings it about.
  EXPECT_EQ(dialog->DensityDialog(), nullptr);
  EXPECT_FALSE(dialog->ValidateForm(-1));
  // The density dialog's own first complaint, and nothing of this dialog's.
  EXPECT_EQ(prompts.MessageTexts(), std::vector<std::string>{texts::kNoPDenField});
  ASSERT_NE(dialog->DensityDialog(), nullptr);
  EXPECT_TRUE(dialog->DensityDialog()->isVisible());
  EXPECT_TRUE(dialog->DensityDialog()->isModal());

  frmISPDensity& density = *dialog->DensityDialog();
  // With a field, both limits and OK, the density choices are complete, and the same ValidateForm
  // call passes with nothing changed in the main dialog.
  Child<QComboBox>(density, "cboPDenFld").setCurrentIndex(0);
  Child<QLineEdit>(density, "txtHigh").setText("500");
  Child<QLineEdit>(density, "txtLow").setText("100");
  Child<QPushButton>(density, "cmdOK").click();
  prompts.Clear();
  EXPECT_TRUE(dialog->ValidateForm(-1)) << prompts.Describe();
}

TEST_F(ValidateFormTest, RunTellsOfAMissingOutputBeforeAnyCheck) {
  auto& run = Child<QPushButton>(*dialog, "cmdISRun");
  run.click();
  EXPECT_EQ(prompts.Messages(),
            (std::vector<ui::ShownMessage>{{"Please specify an output name.", 64, "Shapefile Name"}}));
  prompts.Clear();
  // Text that was never accepted as output gives no file name.
  Box("txtOutputTheme").setText("typed");
  run.click();
  EXPECT_EQ(prompts.Messages(),
            (std::vector<ui::ShownMessage>{{"Please enter a shapefile name.", 64, "Shapefile Name?"}}));
  // The refused text stays in the box, unlike after a failed check, which empties it (see the next
  // test).
  EXPECT_EQ(Box("txtOutputTheme").text(), "typed");
  EXPECT_TRUE(runs.empty());
}

TEST_F(ValidateFormTest, FailedCheckStillEmptiesTheBoxesAndRestoresTheSelections) {
  environment["Temp"] = (work.path() / "output").string();
  Combo("cboAnalysisTheme").setCurrentIndex(1);
  Combo("cboAnalysisUnit").setCurrentIndex(0);
  AcceptOutput("result");
  // Moves away from newparcels (index 1), which was selected when the output was accepted. Without
  // this move the last checks could not tell a restored selection from one that never changed.
  Combo("cboAnalysisTheme").setCurrentIndex(0);
  Combo("cboLCUnits").setCurrentIndex(-1);
  prompts.Clear();
  Child<QPushButton>(*dialog, "cmdISRun").click();
  EXPECT_EQ(prompts.MessageTexts(), std::vector<std::string>{texts::kNoLCUnits});
  EXPECT_TRUE(runs.empty());
  EXPECT_EQ(Box("txtOutputTheme").text(), "");
  EXPECT_EQ(Box("txtThemeName").text(), "");
  EXPECT_EQ(Combo("cboAnalysisTheme").currentText(), "newparcels");
  EXPECT_EQ(Combo("cboAnalysisUnit").currentText(), "PARCEL");
  EXPECT_TRUE(reports.empty());
}

}  // namespace
}  // namespace quaro::setup::test
