/*
 * Drives the dialog's Run button from the user's choices to the parameter text handed to the run.
 * The fixture opens the dialog on sample layers; a test makes its choices, names an output with
 * AcceptOutput and clicks Run. Started runs are collected in runs, and the onRun hook lets a test
 * look at or change things while a run is under way. A missing temp folder or a lock held
 * elsewhere must stop the click before anything is recorded. Run empties the output boxes, so a
 * further run needs a new output name.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include "dialog_test_support.h"
#include "engine/run_lock.h"
#include "setup/frm_is_pdensity.h"
#include "viewers/frm_is_processing.h"
#include "setup/scenario_rows.h"
#include "setup/setup_texts.h"

namespace quaro::setup::test {
namespace {

class RunButtonTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    AddSampleLayers();
    // The output folder is created up front, so the paths chosen in the tests have an existing
    // parent.
    std::filesystem::create_directories(outputs);
    Open();
  }
  // A run's choices: watersheds by SHED_ID over landcover in meters, Urban.
  void Choose(int option) {
    Combo("cboAnalysisTheme").setCurrentIndex(0);
    Combo("cboAnalysisUnit").setCurrentIndex(0);
    Combo("cboLCUnits").setCurrentIndex(0);
    // Checking the option from code involves no mouse release, so Choose(3) does not open the
    // density dialog by itself.
    Option(option).setChecked(true);
  }
  void AddRows(int count) {
    for (int i = 0; i < count; ++i) Child<QPushButton>(*dialog, "cmdDSAdd").click();
  }
  void Run() { Child<QPushButton>(*dialog, "cmdISRun").click(); }

  // Built from work, a member of the base fixture, which is constructed before this one.
  const std::filesystem::path outputs = work.path() / "results";
};

TEST_F(RunButtonTest, MediumRunWithOneOfThreeRowsCheckedWritesTheExampleFile) {
  Choose(1);
  AddRows(3);
  // Unchecking rows 0 and 2 leaves the row with index 1, shown as number 2. It alone may write a
  // DS line.
  Child<QCheckBox>(*dialog, "chkDSApply_0").setChecked(false);
  Child<QCheckBox>(*dialog, "chkDSApply_2").setChecked(false);
  Combo("cboDSTheme_1").setCurrentText("newparcels");
  Combo("cboDSToClass_1").setCurrentText("Developed");
  const std::string shapefile = (outputs / "result.shp").string();
  AcceptOutput(shapefile);
  Run();

  ASSERT_EQ(runs.size(), 1u) << prompts.Describe();
  // Lines end in CR LF and fields are split by #. In the DS line both 2s are expected: the row is
  // number 2 and Developed is class 2. Classes 2 and 5 of the Urban set follow with their
  // coefficients.
  const std::string expected =
      "VIEW#\r\n"
      "LCTHEME#landcover\r\n"
      "LCUNITS#Meters\r\n"
      "ANALYSISTHEME#watersheds\r\n"
      "ANALYSISUNIT#SHED_ID\r\n"
      "POPDENSITY#1\r\n"
      "OUTTHEME#" + shapefile + "\r\n"
      "OUTTHEMENAME#result\r\n"
      "DS#2#newparcels#Developed#2\r\n"
      "CLASS#2#Developed#90#70#50\r\n"
      "CLASS#5#Grassland#2#2#2\r\n";
  EXPECT_EQ(runs[0].paramFile, expected);
  EXPECT_EQ(runs[0].workFolder, work.path().string());
  EXPECT_EQ(runs[0].fileName, "model_params.txt");
  // The chosen path is split into a folder with a trailing slash and a file name, and the layer
  // name is the file name without its extension.
  EXPECT_EQ(runs[0].outputFolder, outputs.string() + "/");
  EXPECT_EQ(runs[0].outputFileName, "result.shp");
  EXPECT_EQ(runs[0].layerName, "result");
  EXPECT_TRUE(runs[0].locked);
  EXPECT_TRUE(prompts.Shown().empty()) << prompts.Describe();
  EXPECT_TRUE(reports.empty());
  // Ready for the next run: boxes empty, rows kept.
  EXPECT_EQ(Box("txtOutputTheme").text(), "");
  EXPECT_EQ(Box("txtThemeName").text(), "");
  // Last index 2 means three rows, so the two unchecked ones are kept as well.
  EXPECT_EQ(Child<ScenarioRows>(*dialog, "fraDSMain").LastIndex(), 2);
}

// The check boxes of the added fields travel as their own lines, present
// only when checked (the run above, with both off, has none).
TEST_F(RunButtonTest, AddedFieldBoxesWriteTheirLinesOnlyWhenChecked) {
  struct Case {
    bool noData, range;
    std::string lines;
  };
  for (const Case& c : {Case{true, false, "NODATAAREA#1\r\n"}, Case{false, true, "ISRANGE#1\r\n"},
                        Case{true, true, "NODATAAREA#1\r\nISRANGE#1\r\n"}}) {
    SCOPED_TRACE(c.lines);
    // Emptied in each round so that the size check below counts this round's run alone.
    runs.clear();
    Choose(0);
    // Both boxes are set in each round, on or off, because the same dialog serves the whole loop
    // and may still hold the previous choice.
    Child<QCheckBox>(*dialog, "chkNoDataArea").setChecked(c.noData);
    Child<QCheckBox>(*dialog, "chkISRange").setChecked(c.range);
    AcceptOutput((outputs / "added.shp").string());
    Run();
    ASSERT_EQ(runs.size(), 1u) << prompts.Describe();
    const std::string& file = runs[0].paramFile;
    // The searched text reaches from the layer name to the first class line. It therefore fixes
    // the order of the added lines and also fails when an unwanted line stands between them.
    EXPECT_NE(file.find("OUTTHEMENAME#added\r\n" + c.lines + "CLASS#2#"), std::string::npos) << file;
  }
}

// The impervious grid: any raster layer of the map, after an empty item
// that measures nothing (the first run above writes no IMPERVIOUS line).
TEST_F(RunButtonTest, ChosenImperviousGridWritesItsLine) {
  auto& grids = Child<QComboBox>(*dialog, "cboImpervious");
  // Two items: the empty one and the map's single raster layer.
  ASSERT_EQ(grids.count(), 2);
  EXPECT_EQ(grids.itemText(0), "");
  EXPECT_EQ(grids.itemText(1), "landcover");
  EXPECT_EQ(grids.currentIndex(), 0);
  Choose(0);
  grids.setCurrentIndex(1);
  AcceptOutput((outputs / "measured.shp").string());
  Run();
  ASSERT_EQ(runs.size(), 1u) << prompts.Describe();
  const std::string& file = runs[0].paramFile;
  EXPECT_NE(file.find("OUTTHEMENAME#measured\r\nIMPERVIOUS#landcover\r\nCLASS#2#"), std::string::npos) << file;
}

TEST_F(RunButtonTest, EverySetOfTheChosenNameContributesItsClasses) {
  coefficients::clsISModelProperties sets = SampleSets();
  // A second set named Urban, so one name in the list now stands for two sets whose classes must
  // both be written.
  sets.ISLCDefs().Add(MakeSet("Urban", {MakeClass(7, "Roads", 95.5f, 80, 60)}));
  WriteStore(sets);
  // The dialog from SetUp was loaded from the earlier store, so it is opened again to read the new
  // one.
  Open();
  Choose(0);
  AcceptOutput((outputs / "twice").string());
  Run();
  ASSERT_EQ(runs.size(), 1u) << prompts.Describe();
  const std::string& file = runs[0].paramFile;
  EXPECT_NE(file.find("POPDENSITY#0\r\nOUTTHEME#"), std::string::npos) << file;
  // Classes of the first set come before those of the second. 95.5 keeps its fraction, while whole
  // coefficients such as 80 are written without a decimal point.
  EXPECT_NE(file.find("CLASS#2#Developed#90#70#50\r\nCLASS#5#Grassland#2#2#2\r\nCLASS#7#Roads#95.5#80#60\r\n"),
            std::string::npos)
      << file;
}

TEST_F(RunButtonTest, OlderOutputIsLeftForTheRunToReplaceOnceItHasWorked) {
  // A run that fails must find the older result as it was: nothing of it
  // goes before the run.
  folder.datasets = {{"result", host::DatasetType::FeatureClass}, {"result", host::DatasetType::Table}};
  // The placeholder makes the last check fail if the hook is not called; an empty list would pass
  // by accident.
  std::vector<std::string> deletedBeforeRun{"(not run)"};
  // The list is copied at the moment of the run, so the check covers just what was deleted before
  // it.
  onRun = [&] { deletedBeforeRun = folder.deleted; };
  Choose(2);
  AcceptOutput((outputs / "result.shp").string());
  Run();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].outputFolder, outputs.string() + "/");
  EXPECT_EQ(runs[0].outputFileName, "result.shp");
  EXPECT_EQ(deletedBeforeRun, std::vector<std::string>{});
}

TEST_F(RunButtonTest, AfterARunThatAddedItsLayerTheUsersLayerStaysSelected) {
  Choose(0);
  Combo("cboAnalysisTheme").setCurrentIndex(1);
  Combo("cboAnalysisUnit").setCurrentIndex(0);
  AcceptOutput((outputs / "result").string());
  // The new layer goes to the top and moves newparcels from index 1 to 2. Selecting by the old
  // index would give watersheds. The new layer also has a PARCEL field, so the layer name is
  // checked along with the field.
  onRun = [&] { map->AddLayer(host::MakePolygonLayer("result", {{"PARCEL", host::FieldType::Text}})); };
  Run();
  ASSERT_EQ(runs.size(), 1u) << prompts.Describe();
  EXPECT_EQ(Items(Combo("cboAnalysisTheme")), (std::vector<std::string>{"result", "watersheds", "newparcels"}));
  EXPECT_EQ(Combo("cboAnalysisTheme").currentText(), "newparcels");
  EXPECT_EQ(Combo("cboAnalysisUnit").currentText(), "PARCEL");
  EXPECT_EQ(Combo("cboLCTheme").currentText(), "landcover");
}

TEST_F(RunButtonTest, MissingTempFolderStopsBeforeTheRun) {
  // Removed after SetUp has opened the dialog, so the missing folder is met when Run is clicked.
  std::filesystem::remove_all(work.path() / "temp");
  Choose(0);
  AcceptOutput((outputs / "result").string());
  Run();
  EXPECT_TRUE(runs.empty());
  ASSERT_EQ(prompts.Messages().size(), 1u);
  EXPECT_NE(prompts.Messages()[0].text.find("does not exist"), std::string::npos) << prompts.Describe();
  EXPECT_TRUE(folder.deleted.empty());
  // The output box is emptied even though no run took place.
  EXPECT_EQ(Box("txtOutputTheme").text(), "");
}

TEST_F(RunButtonTest, RunOfAnotherProcessHoldingTheLockKeepsThisOneFromStarting) {
  // The lock is taken on the temp folder and must stay in scope until Run has returned, because it
  // plays the part of the other process.
  auto other = engine::RunLock::TryAcquire((work.path() / "temp").string());
  ASSERT_TRUE(other);
  Choose(0);
  AcceptOutput((outputs / "result").string());
  Run();
  EXPECT_TRUE(runs.empty());
  EXPECT_EQ(prompts.MessageTexts(), std::vector<std::string>{engine::kAnotherRunMessage});
  // The lock has to be tested before the parameter file is written, or this click would overwrite
  // the file of the run in progress.
  EXPECT_FALSE(std::filesystem::exists(work.path() / "temp" / "model_params.txt"));
}

TEST_F(RunButtonTest, ProgressNoticeAndBusyPointerShowWhileTheRunWorks) {
  dialog->show();
  Choose(0);
  AcceptOutput((outputs / "result").string());
  bool noticeShown = false;
  bool busy = false;
  // Notice and pointer exist just for the duration of the run, so they are sampled inside the
  // hook. Both flags start false and fail the test if the hook is not reached.
  onRun = [&] {
    auto* notice = dialog->findChild<viewers::frmISProcessing*>("frmISProcessing");
    noticeShown = notice && notice->isVisible();
    busy = dialog->cursor().shape() == Qt::WaitCursor;
  };
  Run();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_TRUE(noticeShown);
  EXPECT_TRUE(busy);
  // The notice must be gone as soon as the click returns, without further event processing.
  EXPECT_EQ(dialog->findChild<viewers::frmISProcessing*>("frmISProcessing"), nullptr);
  EXPECT_EQ(dialog->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(RunButtonTest, CalculateRunTakesTheDensityDialogsValues) {
  Choose(3);
  // Opens the density dialog, which the checked option alone does not do. Its values are needed
  // when Run writes the file.
  dialog->optPopDensity_MouseUp(3);
  frmISPDensity& density = *dialog->DensityDialog();
  // The density layer is left at its preselected entry, watersheds, which the file then names.
  Child<QComboBox>(density, "cboPDenFld").setCurrentText("CODE");
  Child<QLineEdit>(density, "txtHigh").setText("1000");
  Child<QLineEdit>(density, "txtLow").setText("200");
  Child<QPushButton>(density, "cmdOK").click();
  AcceptOutput((outputs / "dense").string());
  Run();
  ASSERT_EQ(runs.size(), 1u) << prompts.Describe();
  // The medium line carries both bounds, High first: 1000#200. The block stands between the option
  // and the output line.
  EXPECT_NE(runs[0].paramFile.find("POPDENSITY#3\r\n"
                                   "POPDENSITYTHEME#watersheds\r\n"
                                   "POPDENSITYFLD#CODE\r\n"
                                   "POPDENSITYHIGH#1000\r\n"
                                   "POPDENSITYMED#1000#200\r\n"
                                   "POPDENSITYLOW#200\r\n"
                                   "OUTTHEME#"),
            std::string::npos)
      << runs[0].paramFile;
}

TEST_F(RunButtonTest, HelpOpensTheBrowserItIsGiven) {
  int opened = 0;
  // The callback refers to a local counter, so Help must not be clicked once this test body has
  // ended.
  dialog->SetHelp([&] { ++opened; });
  Child<QPushButton>(*dialog, "cmdISHelp").click();
  EXPECT_EQ(opened, 1);
}

}  // namespace
}  // namespace quaro::setup::test
