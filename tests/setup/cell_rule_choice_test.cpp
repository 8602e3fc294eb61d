// The dialog's choice of how cells count toward a unit: centre by default,
// which writes no line, and fraction, which writes the parameter file's
// CELLS line for the engine and is kept for the next opening.

#include <gtest/gtest.h>

#include <QPushButton>

#include "dialog_test_support.h"

namespace quaro::setup::test {
namespace {

class CellRuleChoiceTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    AddSampleLayers();
    std::filesystem::create_directories(outputs);
  }
  void RunTo(const std::string& name) {
    AcceptOutput((outputs / name).string());
    Child<QPushButton>(*dialog, "cmdISRun").click();
  }

  const std::filesystem::path outputs = work.path() / "results";
};

TEST_F(CellRuleChoiceTest, CentreWritesNoLineAndFractionWritesTheCellsLine) {
  Open();
  Combo("cboAnalysisTheme").setCurrentText("newparcels");
  Combo("cboAnalysisUnit").setCurrentText("PARCEL");
  Combo("cboLCType").setCurrentText("Rural");
  Option(1).setChecked(true);
  QComboBox& cells = Combo("cboCells");
  ASSERT_EQ(cells.count(), 2);
  EXPECT_EQ(cells.currentIndex(), 0);
  EXPECT_TRUE(cells.itemText(0).startsWith("Centre")) << cells.itemText(0).toStdString();
  EXPECT_TRUE(cells.itemText(1).startsWith("Fraction")) << cells.itemText(1).toStdString();

  RunTo("by_centre");
  ASSERT_EQ(runs.size(), 1u) << prompts.Describe();
  EXPECT_EQ(runs[0].paramFile.find("CELLS#"), std::string::npos) << runs[0].paramFile;

  cells.setCurrentIndex(1);
  RunTo("by_fraction");
  ASSERT_EQ(runs.size(), 2u) << prompts.Describe();
  EXPECT_NE(runs[1].paramFile.find("OUTTHEMENAME#by_fraction\r\nCELLS#fraction\r\n"), std::string::npos)
      << runs[1].paramFile;
  EXPECT_TRUE(reports.empty()) << (reports.empty() ? "" : reports[0]);

  // Opened again, the dialog counts by fraction as it last ran.
  dialog->close();
  dialog.reset();
  Open();
  EXPECT_EQ(Combo("cboCells").currentIndex(), 1);
}

}  // namespace
}  // namespace quaro::setup::test
