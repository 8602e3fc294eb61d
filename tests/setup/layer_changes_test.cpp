// The analysis dialog, its scenario rows and its density dialog through the
// map's changes while they are open: a renamed layer shows its new name in
// every list and stays chosen, so that the run names it as it is now; a
// layer that goes takes its choices along.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>

#include "dialog_test_support.h"
#include "setup/frm_is_pdensity.h"
#include "setup/setup_texts.h"

namespace quaro::setup::test {
namespace {

// Opens the dialog in SetUp, after the sample layers are in the map, so that every change a test
// makes reaches a dialog that is already showing.
class LayerChangesTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    AddSampleLayers();
    std::filesystem::create_directories(outputs);
    Open();
  }
  void AddRows(int count) {
    for (int i = 0; i < count; ++i) Child<QPushButton>(*dialog, "cmdDSAdd").click();
  }
  // The density dialog made by releasing the mouse over "Calculate", set to
  // the watersheds' CODE between 200 and 1000, and OK'd.
  frmISPDensity& SetUpDensity() {
    // Checking the option alone makes no density dialog; DensityDialog() can be dereferenced only
    // after the mouse release has been passed on. The returned reference belongs to a dialog that
    // stays around after OK, so tests can watch its lists.
    Option(3).setChecked(true);
    dialog->optPopDensity_MouseUp(3);
    frmISPDensity& density = *dialog->DensityDialog();
    Child<QComboBox>(density, "cboPDenFld").setCurrentText("CODE");
    Child<QLineEdit>(density, "txtHigh").setText("1000");
    Child<QLineEdit>(density, "txtLow").setText("200");
    Child<QPushButton>(density, "cmdOK").click();
    return density;
  }
  void Run() { Child<QPushButton>(*dialog, "cmdISRun").click(); }

  const std::filesystem::path outputs = work.path() / "results";
};

TEST_F(LayerChangesTest, RenamedLayersShowTheirNewNamesEverywhereStayChosenAndReachTheRun) {
  // The analysis layer is set to newparcels, the second in the list, so that a list refilled with
  // its first entry selected would be noticed.
  Combo("cboAnalysisTheme").setCurrentText("newparcels");
  Combo("cboAnalysisUnit").setCurrentText("PARCEL");
  frmISPDensity& density = SetUpDensity();
  AddRows(2);
  Combo("cboDSTheme_0").setCurrentText("newparcels");
  Combo("cboDSToClass_0").setCurrentText("Developed");
  Combo("cboDSToClass_1").setCurrentText("Grassland");  // its layer: watersheds, the first

  // All three sample layers are renamed before anything is checked, so each list has to come
  // through several changes in a row.
  map->RenameLayer(*newparcels, "parcels 2020");
  map->RenameLayer(*watersheds, "sheds");
  map->RenameLayer(*landcover, "nlcd");

  // The order stays that of the map; a new name doesn't move a layer in the list.
  EXPECT_EQ(Items(Combo("cboAnalysisTheme")), (std::vector<std::string>{"sheds", "parcels 2020"}));
  EXPECT_EQ(Combo("cboAnalysisTheme").currentText(), "parcels 2020");
  // The field must survive as well: refilling the field list for the renamed layer would otherwise
  // leave it unselected.
  EXPECT_EQ(Combo("cboAnalysisUnit").currentText(), "PARCEL");
  EXPECT_EQ(Combo("cboLCTheme").currentText(), "nlcd");
  EXPECT_EQ(Combo("cboDSTheme_0").currentText(), "parcels 2020");
  EXPECT_EQ(Combo("cboDSTheme_1").currentText(), "sheds");
  EXPECT_EQ(Items(Combo("cboDSTheme_1")), (std::vector<std::string>{"sheds", "parcels 2020"}));
  EXPECT_EQ(Child<QComboBox>(density, "cboPDenTheme").currentText(), "sheds");
  EXPECT_EQ(Child<QComboBox>(density, "cboPDenFld").currentText(), "CODE");

  AcceptOutput((outputs / "renamed").string());
  Run();
  ASSERT_EQ(runs.size(), 1u) << prompts.Describe();
  const std::string& file = runs[0].paramFile;
  // The parameter file names layers by text, so an old name left in any list would reach the run.
  // DS#2 comes from row 1, whose layer the test never chose, and it too must carry the new name.
  for (const char* line : {"LCTHEME#nlcd\r\n", "ANALYSISTHEME#parcels 2020\r\n", "ANALYSISUNIT#PARCEL\r\n",
                           "POPDENSITYTHEME#sheds\r\n", "POPDENSITYFLD#CODE\r\n", "DS#1#parcels 2020#Developed#2\r\n",
                           "DS#2#sheds#Grassland#5\r\n"}) {
    EXPECT_NE(file.find(line), std::string::npos) << line << "in\n" << file;
  }
  EXPECT_TRUE(reports.empty()) << (reports.empty() ? "" : reports[0]);
}

TEST_F(LayerChangesTest, ALayerAddedOnTopChangesNoChoice) {
  Combo("cboAnalysisTheme").setCurrentText("newparcels");
  Combo("cboAnalysisUnit").setCurrentText("PARCEL");
  AddRows(1);
  Combo("cboDSTheme_0").setCurrentText("newparcels");
  // Layers added on top shift those below: newparcels moves from map position 2 to 4. A choice
  // held by position would now point at another layer.
  map->AddLayer(host::MakePolygonLayer("roads", {{"ROAD_ID", host::FieldType::Integer}}));
  map->AddLayer(host::MakeRasterLayer("landcover2001", 4, 4, {0, 0, 40, 40}));
  EXPECT_EQ(Items(Combo("cboAnalysisTheme")), (std::vector<std::string>{"roads", "watersheds", "newparcels"}));
  EXPECT_EQ(Combo("cboAnalysisTheme").currentText(), "newparcels");
  EXPECT_EQ(Combo("cboAnalysisUnit").currentText(), "PARCEL");
  // landcover2001 is now the first raster in the map, but the earlier choice stays.
  EXPECT_EQ(Combo("cboLCTheme").currentText(), "landcover");
  EXPECT_EQ(Combo("cboDSTheme_0").currentText(), "newparcels");
}

TEST_F(LayerChangesTest, ALayerThatGoesTakesItsChoicesAlongAndTheRunSaysWhatIsMissing) {
  frmISPDensity& density = SetUpDensity();
  AddRows(2);
  Combo("cboDSTheme_0").setCurrentText("watersheds");
  Combo("cboDSTheme_1").setCurrentText("newparcels");
  Combo("cboDSToClass_1").setCurrentText("Developed");
  // Row 0 has a layer but no class. Switched off, it doesn't stop the run, so the message below
  // can come only from row 1.
  Child<QCheckBox>(*dialog, "chkDSApply_0").setChecked(false);

  map->DeleteLayer(*newparcels);
  EXPECT_EQ(Combo("cboDSTheme_1").currentIndex(), -1) << "no other layer takes the scenario";
  EXPECT_EQ(Items(Combo("cboDSTheme_1")), std::vector<std::string>{"watersheds"});
  EXPECT_EQ(Combo("cboDSTheme_0").currentText(), "watersheds");
  // The analysis layer was never newparcels, so this deletion leaves it alone.
  EXPECT_EQ(Combo("cboAnalysisTheme").currentText(), "watersheds");

  Combo("cboAnalysisUnit").setCurrentText("SHED_ID");
  AcceptOutput((outputs / "gone").string());
  Run();
  // The check stops before the driver is called, with a single message and the focus on the list
  // that needs a choice.
  EXPECT_TRUE(runs.empty());
  EXPECT_EQ(prompts.MessageTexts(), std::vector<std::string>{"No theme selected, please select from dropdown list."});
  EXPECT_EQ(FocusedName(), "cboDSTheme_1");

  // With the last polygon layer gone, the lists that show polygon layers run empty, and the
  // density dialog loses its field list along with its layer. The raster list is untouched.
  map->DeleteLayer(*watersheds);
  EXPECT_EQ(Child<QComboBox>(density, "cboPDenTheme").currentIndex(), -1);
  EXPECT_EQ(Items(Child<QComboBox>(density, "cboPDenFld")), std::vector<std::string>{});
  EXPECT_EQ(Combo("cboAnalysisTheme").count(), 0);
  EXPECT_EQ(Combo("cboLCTheme").currentText(), "landcover");
  EXPECT_TRUE(reports.empty()) << (reports.empty() ? "" : reports[0]);
}

}  // namespace
}  // namespace quaro::setup::test
