/*
 * Tests the land cover change scenarios, the rows that the Add and Delete buttons manage inside
 * the dialog. Controls are found by a name ending in the row's index, which starts at 0, while the
 * user sees and enters numbers starting at 1. Deleting closes the gap, so the later rows take over
 * lower indexes and numbers. The tests also follow the row positions, the scroll bar and the state
 * without rows, in which LastIndex() is -1.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

#include "dialog_test_support.h"
#include "setup/scenario_rows.h"
#include "setup/setup_texts.h"
#include "viewers/twips.h"

namespace quaro::setup::test {
namespace {

class ScenarioRowsTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    AddSampleLayers();
    Open();
  }
  void Add(int times = 1) {
    for (int i = 0; i < times; ++i) Child<QPushButton>(*dialog, "cmdDSAdd").click();
  }
  void Delete(const std::string& answer) {
    // The answer is queued before the click, because Delete asks for the number while the click is
    // being handled.
    prompts.InputWith(answer);
    Child<QPushButton>(*dialog, "cmdDSDelete").click();
  }
  ScenarioRows& Rows() { return Child<ScenarioRows>(*dialog, "fraDSMain"); }
  QScrollBar& Scroll() { return Child<QScrollBar>(*dialog, "VScroll1"); }
  // Returns a pointer, not a reference, so that a test can check that a row is gone.
  QCheckBox* Apply(int k) { return dialog->findChild<QCheckBox*>(QString("chkDSApply_%1").arg(k)); }
  std::string Number(int k) { return Child<QLabel>(*dialog, ("lblDSNum_" + std::to_string(k)).c_str()).text().toStdString(); }
  int RowTop(int k) { return Combo(("cboDSTheme_" + std::to_string(k)).c_str()).y(); }
};

TEST_F(ScenarioRowsTest, FirstAddShowsRowOneCheckedWithTheFirstLayerAndNoClass) {
  EXPECT_TRUE(Child(*dialog, "lblDSNum_0").isHidden());
  EXPECT_TRUE(Child(*dialog, "lblDSApply").isHidden());
  Add();
  EXPECT_EQ(Rows().LastIndex(), 0);
  EXPECT_FALSE(Child(*dialog, "lblDSNum_0").isHidden());
  EXPECT_FALSE(Child(*dialog, "lblDSApply").isHidden());
  EXPECT_EQ(Number(0), "1.");
  EXPECT_TRUE(Apply(0)->isChecked());
  EXPECT_EQ(Child<QLabel>(*dialog, "lblDSLabel1_0").text(), "Change land cover classes within");
  EXPECT_EQ(Child<QLabel>(*dialog, "lblDSLabel2_0").text(), "layer to");
  EXPECT_EQ(Items(Combo("cboDSTheme_0")), (std::vector<std::string>{"watersheds", "newparcels"}));
  EXPECT_EQ(Combo("cboDSTheme_0").currentIndex(), 0);
  EXPECT_EQ(Items(Combo("cboDSToClass_0")), (std::vector<std::string>{"Developed", "Grassland"}));
  // Each item carries its class value as data: Grassland is the second item but class 5.
  EXPECT_EQ(Combo("cboDSToClass_0").itemData(1).toInt(), 5);
  EXPECT_EQ(Combo("cboDSToClass_0").currentIndex(), -1);
  EXPECT_TRUE(Child<QPushButton>(*dialog, "cmdDSDelete").isEnabled());
}

TEST_F(ScenarioRowsTest, AddWithoutASetSaysSoAndALaterAddStartsAtOne) {
  // Without a coefficient set there are no classes to offer, so Add must refuse, point to the set
  // list and leave no half-made row behind.
  Combo("cboLCType").setCurrentIndex(-1);
  Add();
  EXPECT_EQ(prompts.Messages(), (std::vector<ui::ShownMessage>{{texts::kNoLCTypeForDS, 48, ""}}));
  EXPECT_EQ(FocusedName(), "cboLCType");
  EXPECT_EQ(Rows().LastIndex(), -1);
  EXPECT_FALSE(Child<QPushButton>(*dialog, "cmdDSDelete").isEnabled());
  Combo("cboLCType").setCurrentIndex(1);
  Add();
  EXPECT_EQ(Rows().LastIndex(), 0);
  EXPECT_EQ(Number(0), "1.");
  // The second set has other classes than the first, so the row's list follows the set chosen when
  // Add is clicked.
  EXPECT_EQ(Items(Combo("cboDSToClass_0")), std::vector<std::string>{"Forest"});
}

TEST_F(ScenarioRowsTest, RowsSitAPitchApartAndTheScrollBarComesWithTheSeventh) {
  for (int rows = 1; rows <= 8; ++rows) {
    SCOPED_TRACE(std::to_string(rows) + " rows");
    Add();
    const int k = rows - 1;
    EXPECT_EQ(Number(k), std::to_string(rows) + ".");
    EXPECT_TRUE(Apply(k)->isChecked());
    EXPECT_EQ(Combo(("cboDSTheme_" + std::to_string(k)).c_str()).currentText(), "watersheds");
    // The whole distance is converted at once. At 15 twips a pixel, 1050 twips are 70 pixels,
    // while three times a rounded 350 would give 69.
    EXPECT_EQ(RowTop(k) - RowTop(0), viewers::TwipsToPixelsY(kDSRowPitch * k, *dialog));
    // The argument is the last index, not the count: k = 0 gives 450 for one row, k = 6 gives 2550
    // for seven.
    EXPECT_EQ(ScenarioRows::GetDSItemsFrameHeight(static_cast<std::int16_t>(k)), 100 + 350 * rows);
    // Six rows fit without scrolling. Beyond that the range grows by 350 a row: 350 for seven
    // rows, 700 for eight.
    EXPECT_EQ(Scroll().isHidden(), rows <= 6);
    if (rows == 7) {
      EXPECT_EQ(Scroll().maximum(), 350);
    }
    if (rows == 8) {
      EXPECT_EQ(Scroll().maximum(), 700);
    }
  }
  EXPECT_EQ(Scroll().minimum(), 0);
  EXPECT_EQ(Scroll().singleStep(), 350);
  EXPECT_EQ(Scroll().pageStep(), 700);
  Scroll().setValue(350);
  // Scrolling moves the frame that holds the rows upwards, hence the negative position.
  EXPECT_EQ(Child(*dialog, "fraDSItems").y(), -viewers::TwipsToPixelsY(350, *dialog));
}

TEST_F(ScenarioRowsTest, DeletingNumberTwoOfFourMovesTheLaterRowsUpWithTheirStates) {
  Add(4);
  // The row with index 2 gets a state unlike the others, and index 3 a different class, so that
  // each can be recognised after the move to index 1 and 2.
  Apply(2)->setChecked(false);
  Combo("cboDSTheme_2").setCurrentIndex(1);
  Combo("cboDSToClass_2").setCurrentIndex(1);
  Combo("cboDSToClass_3").setCurrentIndex(0);
  Delete("2");
  EXPECT_EQ(prompts.Shown().at(0).text, "Enter number of scenario to delete:");
  EXPECT_EQ(prompts.Shown().at(0).title, "Delete Scenario");
  EXPECT_EQ(prompts.Shown().at(0).defaultText, "");
  EXPECT_EQ(Rows().LastIndex(), 2);
  // The last row's controls must be gone when Delete returns, not merely hidden.
  EXPECT_EQ(Apply(3), nullptr);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(Number(k), std::to_string(k + 1) + ".");
  EXPECT_FALSE(Apply(1)->isChecked());
  EXPECT_EQ(Combo("cboDSTheme_1").currentText(), "newparcels");
  EXPECT_EQ(Combo("cboDSToClass_1").currentText(), "Grassland");
  EXPECT_TRUE(Apply(2)->isChecked());
  EXPECT_EQ(Combo("cboDSToClass_2").currentText(), "Developed");
  EXPECT_TRUE(Child<QPushButton>(*dialog, "cmdDSDelete").isEnabled());
}

TEST_F(ScenarioRowsTest, AnswersOutsideTheRowsAreRefusedAndHalvesRoundToEven) {
  Add(3);
  // With three rows, 1 to 3 are valid; these answers lie just outside and far enough to include a
  // negative one.
  for (const char* answer : {"0", "-1", "4"}) {
    SCOPED_TRACE(answer);
    prompts.Clear();
    Delete(answer);
    EXPECT_EQ(prompts.Messages(), (std::vector<ui::ShownMessage>{{"Invalid scenario number", 48, "Delete Scenario"}}));
    EXPECT_EQ(Rows().LastIndex(), 2);
  }
  prompts.Clear();
  // An empty answer leaves the rows alone and brings no message, unlike a wrong number.
  Delete("");
  EXPECT_TRUE(prompts.Messages().empty());
  EXPECT_EQ(Rows().LastIndex(), 2);

  Combo("cboDSToClass_2").setCurrentIndex(1);
  // 2.5 rounds to 2, so the middle row goes and Grassland moves from index 2 to 1. Rounding up to
  // 3 would remove the Grassland row itself.
  Delete("2.5");
  EXPECT_EQ(Rows().LastIndex(), 1);
  EXPECT_EQ(Combo("cboDSToClass_1").currentText(), "Grassland");

  EXPECT_TRUE(reports.empty());
  // Text that is no number takes the error report path and shows in reports; the rows stay as they
  // are.
  Delete("two");
  EXPECT_EQ(Rows().LastIndex(), 1);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("cmdDSDelete_Click ISParams"), std::string::npos) << reports[0];
}

TEST_F(ScenarioRowsTest, DeletingTheOnlyRowHidesItAndTheHeading) {
  // Seven rows bring up the scroll bar. Six deletions leave one row, so the bar has to be hidden
  // again before the last row goes.
  Add(7);
  for (int i = 0; i < 6; ++i) Delete("1");
  EXPECT_TRUE(Scroll().isHidden());
  Delete("1");
  EXPECT_EQ(Rows().LastIndex(), -1);
  // The controls of row 0 are hidden but can still be found, in contrast to those of later rows.
  EXPECT_TRUE(Child(*dialog, "lblDSNum_0").isHidden());
  EXPECT_TRUE(Child(*dialog, "cboDSTheme_0").isHidden());
  EXPECT_TRUE(Child(*dialog, "lblDSApply").isHidden());
  EXPECT_FALSE(Child<QPushButton>(*dialog, "cmdDSDelete").isEnabled());
  // Adding after the last deletion shows row 0 again and starts the numbering at 1.
  Add();
  EXPECT_FALSE(Child(*dialog, "lblDSNum_0").isHidden());
  EXPECT_EQ(Number(0), "1.");
}

}  // namespace
}  // namespace quaro::setup::test
