/*
 * Drives the analysis dialog and the report viewer end to end on a GDAL-backed map, with nothing
 * replaced but the prompts and the error log. The fixture builds an install folder and a results
 * folder on disk, puts three sample layers in the map, and gives each test a fresh application. A
 * test makes its choices through the dialog's named controls, clicks Run, and then reads the
 * outcome from the map, the result files and the viewer. Errors reported on the way collect in
 * `reports`, and message boxes go to `prompts`, so a run that fails quietly still leaves something
 * to assert on.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QApplication>
#include <QTimer>
#include <filesystem>

#include "errors/error_handling.h"
#include "host/gdal/gdal_host.h"
#include "setup/frm_is_params.h"
#include "setup_test_support.h"
#include "support/fixtures.h"
#include "viewers/frm_is_tparams.h"

namespace quaro::setup::test {
namespace {

namespace fs = std::filesystem;

// The sample layers on the GDAL host, the shipped coefficient store, and a
// real run from the dialog to the map and the report viewer.
class DesktopRunTest : public ::testing::Test {
 protected:
  // The folders and the coefficient file must be in place before a test opens its dialog on
  // `install`. The dialog isn't made here, so each test can check Loaded() itself.
  void SetUp() override {
    for (const char* sub : {"etc", "temp", "output"}) fs::create_directories(install / sub);
    fs::create_directories(results);
    fs::copy_file(quaro::test::SourceDir() / "data" / "etc" / "isprops.xml", install / "etc" / "isprops.xml");
    // The log factory captures `this` and writes into `reports`, so it may be used only while the
    // fixture lives; TearDown takes it out again.
    ErrorHandling::Install([this] { return std::make_unique<RecordedErrorLog>(&reports); }, nullptr);
    const fs::path sample = quaro::test::SourceDir() / "data" / "sample";
    // Three layers go in, which is why the tests expect a count of 4 once a result has been added.
    for (const char* file : {"landcov.tif", "newdev.shp", "sheds.shp"})
      application->Map().AddLayer(host::gdal::OpenLayerFromFile((sample / file).string()));
  }
  // Install with an empty factory drops the lambda that points at this fixture; left in place, it
  // would dangle when the next test gets a new fixture object.
  void TearDown() override {
    ErrorHandling::ReleaseDialog();
    ErrorHandling::Install({}, nullptr);
  }

  // Finds a control by its Qt object name at any depth below `form`. A missing name or a wrong
  // widget type both give null, and the throw then fails the test with the name instead of
  // crashing on a null reference. An ASSERT can't be used here because it needs a function that
  // returns void.
  template <class Widget>
  static Widget& Child(const QWidget& form, const char* name) {
    auto* widget = form.findChild<Widget*>(name);
    if (!widget) throw std::runtime_error(std::string("no control ") + name);
    return *widget;
  }
  // Selects an entry by its text; findText gives -1 when there is none. A failed ASSERT returns
  // from Choose only, so the calling test carries on with the old selection.
  static void Choose(QComboBox& combo, const char* text) {
    int index = combo.findText(text);
    ASSERT_GE(index, 0) << text;
    combo.setCurrentIndex(index);
  }

  // The dialog set up for the sample with the Medium coefficient and output `name`.
  void SetUpRun(frmISParams& dialog, const std::string& name) {
    Choose(Child<QComboBox>(dialog, "cboAnalysisTheme"), "sheds");
    Choose(Child<QComboBox>(dialog, "cboAnalysisUnit"), "SHED_ID");
    Choose(Child<QComboBox>(dialog, "cboLCTheme"), "landcov");
    Choose(Child<QComboBox>(dialog, "cboLCUnits"), "Meters");
    Choose(Child<QComboBox>(dialog, "cboLCType"), "NLCD 2001-2019");
    Child<QRadioButton>(dialog, "optPopDensity_1").setChecked(true);
    // The name comes without an extension, and accepting the box adds it: "sheds_is" becomes
    // sheds_is.shp. Setting the text from code moves no focus, so the acceptance is called by
    // hand.
    Child<QLineEdit>(dialog, "txtOutputTheme").setText(QString::fromStdString((results / name).string()));
    dialog.txtOutputTheme_Validate();
  }

  quaro::test::TempDir install;
  quaro::test::TempDir outputs;
  // Built from `outputs`, so it has to be declared after it: members are initialised in the order
  // of declaration.
  const fs::path results = outputs.path() / "results";
  std::shared_ptr<host::gdal::GdalApplication> application = host::gdal::MakeGdalApplication();
  ui::ScriptedPrompts prompts;
  std::vector<std::string> reports;
};

TEST_F(DesktopRunTest, RunFromTheDialogAddsTheStyledLayerAndItsReportShowsInTheViewer) {
  frmISParams dialog(*application, install.path(), prompts);
  ASSERT_TRUE(dialog.Loaded()) << prompts.Describe();
  dialog.show();
  Choose(Child<QComboBox>(dialog, "cboAnalysisTheme"), "sheds");
  Choose(Child<QComboBox>(dialog, "cboAnalysisUnit"), "SHED_ID");
  Choose(Child<QComboBox>(dialog, "cboLCTheme"), "landcov");
  Choose(Child<QComboBox>(dialog, "cboLCUnits"), "Meters");
  Choose(Child<QComboBox>(dialog, "cboLCType"), "NLCD 2001-2019");
  Child<QRadioButton>(dialog, "optPopDensity_1").setChecked(true);
  // Two clicks make rows 0 and 1. Row 0 gets a layer and a class; row 1 stays unfinished and is
  // switched off below, so that it can't hold up the run.
  Child<QPushButton>(dialog, "cmdDSAdd").click();
  Child<QPushButton>(dialog, "cmdDSAdd").click();
  Choose(Child<QComboBox>(dialog, "cboDSTheme_0"), "newdev");
  Choose(Child<QComboBox>(dialog, "cboDSToClass_0"), "Developed Medium Intensity");
  Child<QCheckBox>(dialog, "chkDSApply_1").setChecked(false);
  Child<QLineEdit>(dialog, "txtOutputTheme").setText(QString::fromStdString((results / "sheds_is").string()));
  dialog.txtOutputTheme_Validate();

  // The dialog as the user sees it before the run.
  const fs::path shots = fs::path(QUARO_BINARY_DIR) / "screenshots";
  // This folder lies in the build tree and outlives the test, unlike the temporary folders of the
  // fixture.
  fs::create_directories(shots);
  dialog.adjustSize();
  // save() returns false when the picture can't be written, which fails the test without stopping
  // it.
  EXPECT_TRUE(dialog.grab().save(QString::fromStdString((shots / "analysis_dialog_two_rows.png").string())));

  Child<QPushButton>(dialog, "cmdISRun").click();
  EXPECT_TRUE(reports.empty()) << (reports.empty() ? "" : reports[0]);

  host::IMap& map = application->Map();
  // An ASSERT, because the checks below index into the map. Position 0 is the top, where the new
  // layer is expected.
  ASSERT_EQ(map.LayerCount(), 4) << prompts.Describe();
  auto output = host::AsFeatureLayer(map.Layer(0));
  ASSERT_NE(output, nullptr);
  EXPECT_EQ(output->Name(), "sheds_is");
  // The renderer is optional, so its presence is asserted before the breaks are read through it.
  ASSERT_TRUE(output->Renderer().has_value());
  EXPECT_EQ(output->Renderer()->breaks.size(), 3u);
  EXPECT_TRUE(fs::exists(results / "sheds_is.shp"));
  EXPECT_TRUE(fs::exists(results / "sheds_is.prm"));

  auto& analysis = Child<QComboBox>(dialog, "cboAnalysisTheme");
  // The new layer heads the list because it's on top of the map, yet the choice stays on "sheds":
  // the selection must follow the layer and not its index.
  EXPECT_EQ(analysis.itemText(0), "sheds_is");
  EXPECT_EQ(analysis.currentText(), "sheds");
  // A finished run empties the output box, so another run needs its output set again.
  EXPECT_EQ(Child<QLineEdit>(dialog, "txtOutputTheme").text(), "");
  EXPECT_TRUE(fs::is_empty(install / "temp")) << "temp keeps files after the run";
  // The run's files beside the screenshot, to look at in the desktop.
  fs::create_directories(shots / "run");
  // The target folder may still hold files from an earlier test run, and copy_file throws on an
  // existing target unless told to overwrite.
  for (const auto& entry : fs::directory_iterator(results))
    fs::copy_file(entry.path(), shots / "run" / entry.path().filename(), fs::copy_options::overwrite_existing);

  viewers::frmISTParams viewer(*application, "prm", prompts);
  viewer.show();
  viewer.Activate();
  auto& layers = Child<QComboBox>(viewer, "cboSelLayers");
  // Of the four layers in the map, just the result is offered, the one with a .prm report beside
  // it.
  ASSERT_EQ(layers.count(), 1) << prompts.Describe();
  EXPECT_EQ(layers.itemText(0), "sheds_is");
  EXPECT_EQ(viewer.windowTitle(), "QUARO Parameters for sheds_is.shp");
  // The text box shows line breaks, whichever way the file ends its lines.
  const QString report = QString::fromStdString(quaro::test::ReadFile(results / "sheds_is.prm"));
  // replace() changes the string it's called on, so it works on a copy and leaves `report` for the
  // check below.
  EXPECT_EQ(Child<QPlainTextEdit>(viewer, "txtTParams").toPlainText(), QString(report).replace("\r\n", "\n"));
  EXPECT_TRUE(report.contains("within newdev layer to Developed Medium Intensity")) << report.toStdString();
}

// A GeoPackage chosen in the output browser takes the result as its layer;
// a second run replaces that layer in the GeoPackage and in the map, and the
// report viewer finds the layer's report beside the GeoPackage.
TEST_F(DesktopRunTest, GeoPackageChosenInTheBrowserTakesTheResultAndTheViewerFindsItsReport) {
  frmISParams dialog(*application, install.path(), prompts);
  ASSERT_TRUE(dialog.Loaded()) << prompts.Describe();
  dialog.show();
  // The first pass creates the layer in the GeoPackage, the second writes over it with the same
  // choices.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    // The typed name "unused" is accepted first and must then give way to the browser's answer, in
    // the file name and in the layer name alike.
    SetUpRun(dialog, "unused");
    // The answer has to be set before the browse click, which asks for it at once. The two calls
    // after the click do what leaving the button and the box would do.
    prompts.SaveWith((results / "all.gpkg").string());
    dialog.cmdOutputBrowse_Click();
    dialog.cmdOutputBrowse_LostFocus();
    dialog.txtOutputTheme_Validate();
    EXPECT_EQ(dialog.OutputFileName(), "all.gpkg");
    EXPECT_EQ(dialog.OutputLayerName(), "all");
    Child<QPushButton>(dialog, "cmdISRun").click();
    EXPECT_TRUE(reports.empty()) << (reports.empty() ? "" : reports[0]);
    // The count is 4 after both passes: three sample layers and one result. A second pass that
    // added instead of replacing would give 5.
    ASSERT_EQ(application->Map().LayerCount(), 4) << prompts.Describe();
  }
  auto output = host::AsFeatureLayer(application->Map().Layer(0));
  ASSERT_NE(output, nullptr);
  EXPECT_EQ(output->Name(), "all");
  ASSERT_NE(output->FeatureClass(), nullptr);
  EXPECT_EQ(output->FeatureClass()->Name(), "all");
  EXPECT_GT(output->FeatureClass()->RowCount(), 0);
  EXPECT_TRUE(output->Renderer().has_value());
  // The companion files carry both the file and the layer name, as in all.gpkg + .all + .prm,
  // because one GeoPackage can hold several layers.
  for (const char* file : {"all.gpkg", "all.gpkg.all.prm", "all.gpkg.all.met", "all.gpkg.all.lyr", "all.gpkg.all.qml"})
    EXPECT_TRUE(fs::exists(results / file)) << file;
  EXPECT_FALSE(fs::exists(results / "all.shp"));

  viewers::frmISTParams viewer(*application, "prm", prompts);
  viewer.show();
  viewer.Activate();
  auto& layers = Child<QComboBox>(viewer, "cboSelLayers");
  ASSERT_EQ(layers.count(), 1) << prompts.Describe();
  EXPECT_EQ(layers.itemText(0), "all");
  const QString report = QString::fromStdString(quaro::test::ReadFile(results / "all.gpkg.all.prm"));
  EXPECT_EQ(Child<QPlainTextEdit>(viewer, "txtTParams").toPlainText(), QString(report).replace("\r\n", "\n"));
}

TEST_F(DesktopRunTest, CancelInTheProgressNoticeStopsTheRunAndKeepsTheEarlierResult) {
  frmISParams dialog(*application, install.path(), prompts);
  ASSERT_TRUE(dialog.Loaded()) << prompts.Describe();
  dialog.show();
  SetUpRun(dialog, "sheds_is");
  Child<QPushButton>(dialog, "cmdISRun").click();
  ASSERT_TRUE(fs::exists(results / "sheds_is.shp")) << prompts.Describe();
  // The .dbf holds the shapefile's attribute table; its bytes are compared after the cancelled
  // run.
  const std::string earlier = quaro::test::ReadFile(results / "sheds_is.dbf");
  const int layers = application->Map().LayerCount();

  // The user presses Cancel as soon as the notice takes input.
  bool pressed = false;
  // click() on Run returns only when the run is over, so the press has to come from inside it. The
  // timer is set beforehand and fires once, when events are next processed. If that happened
  // before the notice was visible, `pressed` would stay false.
  QTimer::singleShot(0, [&] {
    // The test has no pointer to the notice, so it looks through the application's windows for the
    // object name.
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (window->objectName() != "frmISProcessing" || !window->isVisible()) continue;
      Child<QPushButton>(*window, "cmdCancel").click();
      pressed = true;
    }
  });
  SetUpRun(dialog, "sheds_is");
  Child<QPushButton>(dialog, "cmdISRun").click();
  // Needed for the checks below to mean anything: a second run that completed could leave the same
  // layer count and the same table.
  EXPECT_TRUE(pressed) << "the notice never took the click";
  EXPECT_TRUE(reports.empty()) << "a cancel is no error: " << (reports.empty() ? "" : reports[0]);
  EXPECT_EQ(application->Map().LayerCount(), layers) << "a cancelled run added its layer";
  EXPECT_EQ(quaro::test::ReadFile(results / "sheds_is.dbf"), earlier);
  // Names starting with a dot would be working files the cancelled run left in the results folder.
  // Collecting them, instead of failing on the first, puts all their paths in the failure message.
  std::vector<std::string> hidden;
  for (const auto& entry : fs::directory_iterator(results))
    if (entry.path().filename().string().front() == '.') hidden.push_back(entry.path().string());
  EXPECT_EQ(hidden, std::vector<std::string>{});
  EXPECT_TRUE(fs::is_empty(install / "temp"));
}

}  // namespace
}  // namespace quaro::setup::test
