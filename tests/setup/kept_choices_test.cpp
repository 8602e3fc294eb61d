// The analysis dialog opens with the choices it had when it last closed or
// ran: kept in the host's settings file (here the test's own folder), so
// that they outlive the dialog and the session; a kept choice that no
// longer fits leaves the default.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QSettings>

#include "dialog_test_support.h"
#include "setup/analysis_settings.h"
#include "setup/frm_is_pdensity.h"
#include "setup/scenario_rows.h"

namespace quaro::setup::test {
namespace {

// Leaves the dialog unopened, unlike the fixtures that call Open() in SetUp, so that a test can
// write settings first. The results folder is created because an output path into a missing folder
// would be replaced by a fallback.
class KeptChoicesTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    AddSampleLayers();
    std::filesystem::create_directories(outputs);
  }
  void AddRows(int count) {
    for (int i = 0; i < count; ++i) Child<QPushButton>(*dialog, "cmdDSAdd").click();
  }
  void Run() { Child<QPushButton>(*dialog, "cmdISRun").click(); }
  // Closed as the user closes it, then opened again as "Run Quarolin..." does.
  void Reopen() {
    // close() gives the dialog the chance to keep its choices. The reset then destroys it before
    // Open() builds the next one, so the two never exist side by side.
    dialog->close();
    dialog.reset();
    Open();
  }
  // Reads the raw file and not a QSettings object, because QSettings objects in one process share
  // values that may not be on disk yet.
  static std::string SettingsFileText() {
    QFile file(QSettings().fileName());
    if (!file.open(QIODevice::ReadOnly)) return "(no settings file)";
    return file.readAll().toStdString();
  }

  const std::filesystem::path outputs = work.path() / "results";
};

TEST_F(KeptChoicesTest, ClosedAndOpenedAgainTheDialogShowsTheChoicesItHad) {
  Open();
  // The values set here differ from what a fresh dialog shows (watersheds, Urban, no option), so
  // finding them again proves that they were restored.
  Combo("cboAnalysisTheme").setCurrentText("newparcels");
  Combo("cboAnalysisUnit").setCurrentText("PARCEL");
  Combo("cboLCType").setCurrentText("Rural");
  Option(2).setChecked(true);
  AddRows(2);
  Combo("cboDSTheme_0").setCurrentText("newparcels");
  Combo("cboDSToClass_0").setCurrentText("Forest");
  Child<QCheckBox>(*dialog, "chkDSApply_1").setChecked(false);
  AcceptOutput((outputs / "kept").string());
  // The layer name is typed after the output is accepted, because accepting derives a new layer
  // name and would overwrite it.
  Box("txtThemeName").setText("Kept layer");
  dialog->txtThemeName_LostFocus();

  Reopen();
  EXPECT_EQ(Combo("cboAnalysisTheme").currentText(), "newparcels");
  EXPECT_EQ(Combo("cboAnalysisUnit").currentText(), "PARCEL");
  // The land cover layer and its units were never touched; they're expected at their defaults.
  EXPECT_EQ(Combo("cboLCTheme").currentText(), "landcover");
  EXPECT_EQ(Combo("cboLCUnits").currentText(), "Meters");
  EXPECT_EQ(Combo("cboLCType").currentText(), "Rural");
  EXPECT_TRUE(Option(2).isChecked());
  // LastIndex counts from zero, so 1 means that both rows came back, the one that was switched off
  // included.
  ASSERT_EQ(Child<ScenarioRows>(*dialog, "fraDSMain").LastIndex(), 1);
  EXPECT_TRUE(Child<QCheckBox>(*dialog, "chkDSApply_0").isChecked());
  EXPECT_EQ(Combo("cboDSTheme_0").currentText(), "newparcels");
  EXPECT_EQ(Combo("cboDSToClass_0").currentText(), "Forest");
  EXPECT_FALSE(Child<QCheckBox>(*dialog, "chkDSApply_1").isChecked());
  // Row 1 was left as it was added: on the first polygon layer, with no class. The missing class
  // has to stay missing.
  EXPECT_EQ(Combo("cboDSTheme_1").currentText(), "watersheds");
  EXPECT_EQ(Combo("cboDSToClass_1").currentIndex(), -1);
  EXPECT_EQ(Box("txtOutputTheme").text().toStdString(), (outputs / "kept.shp").string());
  EXPECT_EQ(Box("txtThemeName").text(), "Kept layer");

  // Ready to run as it stands.
  Run();
  ASSERT_EQ(runs.size(), 1u) << prompts.Describe();
  // The folder comes from the accepted full path and keeps its closing slash.
  EXPECT_EQ(runs[0].outputFolder, outputs.string() + "/");
  EXPECT_EQ(runs[0].outputFileName, "kept.shp");
  EXPECT_EQ(runs[0].layerName, "Kept layer");
  // Searching with the line end included keeps a longer value, such as POPDENSITY#25, from
  // matching. In the line checked next, row 0 of the dialog is written as DS#1.
  EXPECT_NE(runs[0].paramFile.find("POPDENSITY#2\r\n"), std::string::npos) << runs[0].paramFile;
  EXPECT_NE(runs[0].paramFile.find("DS#1#newparcels#Forest#4\r\n"), std::string::npos) << runs[0].paramFile;
  EXPECT_TRUE(reports.empty()) << (reports.empty() ? "" : reports[0]);
}

TEST_F(KeptChoicesTest, ARunKeepsItsChoicesInTheSettingsFileForTheNextStart) {
  Open();
  Combo("cboAnalysisUnit").setCurrentText("SHED_ID");
  Option(3).setChecked(true);
  // Checking the option from code raises no mouse event, and it's the mouse release that makes the
  // density dialog used on the next line.
  dialog->optPopDensity_MouseUp(3);
  frmISPDensity& density = *dialog->DensityDialog();
  Child<QComboBox>(density, "cboPDenFld").setCurrentText("AREA");
  Child<QLineEdit>(density, "txtHigh").setText("1000");
  Child<QLineEdit>(density, "txtLow").setText("200");
  Child<QPushButton>(density, "cmdOK").click();
  AcceptOutput((outputs / "dense").string());
  Run();
  ASSERT_EQ(runs.size(), 1u) << prompts.Describe();

  // On disk already, though the dialog is still open.
  const std::string file = SettingsFileText();
  // Each entry is looked for as key=value text, so renaming a key in the settings file breaks this
  // test even if reading and writing still agree.
  for (const char* entry : {"analysisLayer=watersheds", "analysisField=SHED_ID", "landCoverLayer=landcover",
                            "coefficientSet=Urban", "coefficientOption=3", "densityLayer=watersheds",
                            "densityField=AREA", "densityHigh=1000", "densityLow=200", "outputFile=dense.shp",
                            "outputLayer=dense"}) {
    EXPECT_NE(file.find(entry), std::string::npos) << entry << " in\n" << file;
  }

  // The next start: a dialog of its own, whose density dialog starts from
  // the kept values when the run needs it.
  dialog.reset();
  Open();
  EXPECT_TRUE(Option(3).isChecked());
  // Restoring option 3 must not make the density dialog. It's still null here and the run below
  // has to supply the kept values.
  EXPECT_EQ(dialog->DensityDialog(), nullptr);
  Run();
  ASSERT_EQ(runs.size(), 2u) << prompts.Describe();
  // One unbroken string, so the order of the lines is checked too. The medium line is put together
  // from both limits: high 1000 and low 200 give POPDENSITYMED#1000#200.
  EXPECT_NE(runs[1].paramFile.find("POPDENSITY#3\r\n"
                                   "POPDENSITYTHEME#watersheds\r\n"
                                   "POPDENSITYFLD#AREA\r\n"
                                   "POPDENSITYHIGH#1000\r\n"
                                   "POPDENSITYMED#1000#200\r\n"
                                   "POPDENSITYLOW#200\r\n"),
            std::string::npos)
      << runs[1].paramFile;
}

TEST_F(KeptChoicesTest, KeptChoicesThatNoLongerFitLeaveTheDefaults) {
  AnalysisSettings kept;
  kept.analysisLayer = "gone";
  // The default layer watersheds has a SHED_ID field too, so restoring by field name alone would
  // wrongly seem to fit. The field counts only together with its own layer.
  kept.analysisField = "SHED_ID";
  kept.landCoverLayer = "gone too";
  kept.coefficientSet = "Removed set";
  // The options run from 0 to 3, so 7 matches none, and none may end up checked.
  kept.coefficientOption = 7;
  kept.outputFolder = (work.path() / "deleted folder").string();
  kept.outputFile = "old.shp";
  kept.outputLayer = "old";
  // Each row has one half that fits: the first a known class on a missing layer, the second a
  // known layer with an unknown class. The good half is expected back and the other left
  // unselected.
  kept.scenarios = {{true, "gone", "Developed"}, {true, "newparcels", "No such class"}};
  {
    // The scope ends the QSettings object, which writes out its changes, before the dialog opens
    // and reads them.
    QSettings settings;
    WriteAnalysisSettings(settings, kept);
  }
  Open();
  ASSERT_TRUE(dialog->Loaded());
  EXPECT_EQ(Combo("cboAnalysisTheme").currentText(), "watersheds");
  EXPECT_EQ(Combo("cboAnalysisUnit").currentIndex(), -1) << "the field of another layer";
  EXPECT_EQ(Combo("cboLCTheme").currentText(), "landcover");
  EXPECT_EQ(Combo("cboLCType").currentText(), "Urban");
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(Option(i).isChecked()) << i;
  EXPECT_EQ(Box("txtOutputTheme").text(), "");
  EXPECT_EQ(Box("txtThemeName").text(), "");
  // Kept rows come back, but not onto another layer or class.
  ASSERT_EQ(Child<ScenarioRows>(*dialog, "fraDSMain").LastIndex(), 1);
  EXPECT_EQ(Combo("cboDSTheme_0").currentIndex(), -1);
  EXPECT_EQ(Combo("cboDSToClass_0").currentText(), "Developed");
  EXPECT_EQ(Combo("cboDSTheme_1").currentText(), "newparcels");
  EXPECT_EQ(Combo("cboDSToClass_1").currentIndex(), -1);
  // Choices that don't fit are dropped without a message and without an error report.
  EXPECT_TRUE(prompts.Shown().empty()) << prompts.Describe();
  EXPECT_TRUE(reports.empty()) << (reports.empty() ? "" : reports[0]);
}

// Checks the reading and writing functions alone, with no dialog and no map.
TEST(AnalysisSettingsFile, WhatIsWrittenReadsBackAndAShorterListOfRowsLeavesNoneBehind) {
  AnalysisSettings choices;
  // The values are picked to be awkward for a settings file: a space and a #, a numeric 0 that
  // must not read as unset, a comma that could split the text into a list, a row with an empty
  // class.
  choices.analysisLayer = "sheds #1";
  choices.analysisField = "SHED_ID";
  choices.landCoverUnits = "Feet";
  choices.coefficientOption = 0;
  choices.densityHigh = "1.000,5";
  choices.outputFolder = "/data/out/";
  choices.scenarios = {{false, "a", "Forest"}, {true, "b", ""}, {true, "c", "Water"}};
  QSettings settings;
  WriteAnalysisSettings(settings, choices);
  EXPECT_EQ(ReadAnalysisSettings(settings), choices);
  // Going from three rows to one must also drop rows 1 and 2 from the file; otherwise they'd come
  // back on the next read.
  choices.scenarios.resize(1);
  WriteAnalysisSettings(settings, choices);
  EXPECT_EQ(ReadAnalysisSettings(settings), choices);
  settings.clear();
  // With nothing stored, reading gives the same as a default-constructed AnalysisSettings.
  EXPECT_EQ(ReadAnalysisSettings(settings), AnalysisSettings{});
}

}  // namespace
}  // namespace quaro::setup::test
