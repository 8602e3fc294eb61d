// The run record of a run from the analysis dialog: its rerun arguments,
// the dialog's selection among them as --where over the feature ids, give
// the same attribute values when `quaro run` carries them out.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "errors/error_handling.h"
#include "host/gdal/gdal_host.h"
#include "host/memory/memory_feature_layer.h"
#include "host/memory/memory_map.h"
#include "setup/desktop_rerun.h"
#include "setup/frm_is_params.h"
#include "setup_test_support.h"
#include "support/child_process.h"
#include "support/fixtures.h"

namespace quaro::setup::test {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using quaro::test::ChildResult;
using quaro::test::RunChild;

// Keeps the lines of ogrinfo's listing that start with two spaces, which are the field lines.
// Layer and feature headings start at the margin and are dropped, so two datasets with different
// layer names can still compare equal; the order of features still counts. A failing ogrinfo is
// reported with EXPECT because ASSERT cannot be used in a function that returns a value.
std::vector<std::string> AttributeValues(const fs::path& dataset) {
  const ChildResult info = RunChild({"/usr/bin/ogrinfo", "-al", "-q", "-geom=NO", dataset.string()});
  EXPECT_EQ(info.exitCode, 0) << info.err;
  std::vector<std::string> values;
  std::istringstream in(info.out);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("  ", 0) == 0) values.push_back(line);
  return values;
}

// The lines of the measured fields among them ("  MeasISHec (Real) = ...").
std::vector<std::string> MeasuredValues(const std::vector<std::string>& values) {
  // The space after each name in the prefixes is part of the match: it keeps out a field whose
  // longer name merely begins the same way.
  std::vector<std::string> measured;
  for (const std::string& line : values)
    if (line.rfind("  MeasISHec ", 0) == 0 || line.rfind("  pctMeas ", 0) == 0) measured.push_back(line);
  return measured;
}

// Searches the whole widget tree under the form by object name. It returns a reference, so a
// missing control has to throw, which gtest reports as a failure of the running test.
template <class Widget>
Widget& Child(const QWidget& form, const char* name) {
  auto* widget = form.findChild<Widget*>(name);
  if (!widget) throw std::runtime_error(std::string("no control ") + name);
  return *widget;
}

// findText gives -1 for a text that is not in the list. The ASSERT then leaves this function but
// not the calling test, which goes on with the combo's earlier choice.
void Choose(QComboBox& combo, const char* text) {
  const int index = combo.findText(text);
  ASSERT_GE(index, 0) << text;
  combo.setCurrentIndex(index);
}

class DesktopRunRecord : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* sub : {"etc", "temp", "output"}) fs::create_directories(install.path() / sub);
    fs::create_directories(results);
    fs::copy_file(quaro::test::SourceDir() / "data" / "etc" / "isprops.xml", install.path() / "etc" / "isprops.xml");
    // The factory captures this fixture, so TearDown has to replace it before the fixture is
    // destroyed.
    ErrorHandling::Install([this] { return std::make_unique<RecordedErrorLog>(&reports); }, nullptr);
  }
  void TearDown() override {
    ErrorHandling::ReleaseDialog();
    ErrorHandling::Install({}, nullptr);
  }

  quaro::test::TempDir install;
  quaro::test::TempDir outputs;
  // Initialised from outputs, so it must stay declared after it: members are initialised in the
  // order of their declaration.
  const fs::path results = outputs.path() / "results";
  std::vector<std::string> reports;
};

// Each case drives the dialog to a finished run, reads the run record written beside the output,
// carries out its rerun arguments in a child process and compares the field values of the two
// outputs.
TEST_F(DesktopRunRecord, SelectionBecomesWhereOverFeatureIdsAndTheRerunGivesTheSameValues) {
  const fs::path sample = quaro::test::SourceDir() / "data" / "sample";
  const fs::path geopackage = outputs.path() / "sheds.gpkg";
  const ChildResult converted =
      RunChild({"/usr/bin/ogr2ogr", "-f", "GPKG", geopackage.string(), (sample / "sheds.shp").string()});
  ASSERT_EQ(converted.exitCode, 0) << converted.err;
  // The land cover's own values (11-95) read as percentages: an impervious
  // grid on its lattice, under a name of its own.
  const fs::path grid = outputs.path() / "imp.tif";
  fs::copy_file(sample / "landcov.tif", grid);
  struct Case {
    fs::path analysis;
    // Given out of order on purpose: {9, 0, 4} has to come out as "0,4,9", so the expected clause
    // also pins the ascending order of the ids.
    std::vector<std::int64_t> selected;
    std::string where;  // as OGR takes it for that format
    std::string source;
    std::string impervious{};  // the grid's layer chosen in the dialog; empty: none
  };
  // A shapefile counts its features from 0, a GeoPackage from 1 in its fid column.
  const std::vector<Case> cases{
      {sample / "sheds.shp", {9, 0, 4}, "FID IN (0,4,9)", (sample / "sheds.shp").string()},
      {geopackage, {12, 3}, "fid IN (3,12)", geopackage.string() + ":sheds"},
      {sample / "sheds.shp", {7, 2}, "FID IN (2,7)", (sample / "sheds.shp").string(), "imp"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.analysis.string());
    const std::string name = "desktop_" + std::to_string(++n);
    // A new application for each case, so no layer or selection carries over from the case before.
    std::shared_ptr<host::gdal::GdalApplication> application = host::gdal::MakeGdalApplication();
    application->Map().AddLayer(host::gdal::OpenLayerFromFile((sample / "landcov.tif").string()));
    host::FeatureLayerPtr sheds = host::AsFeatureLayer(host::gdal::OpenLayerFromFile(c.analysis.string()));
    ASSERT_NE(sheds, nullptr);
    application->Map().AddLayer(sheds);
    if (!c.impervious.empty()) application->Map().AddLayer(host::gdal::OpenLayerFromFile(grid.string()));
    sheds->SetSelection(c.selected);
    ui::ScriptedPrompts prompts;

    frmISParams dialog(*application, install.path(), prompts);
    ASSERT_TRUE(dialog.Loaded()) << prompts.Describe();
    dialog.show();
    Choose(Child<QComboBox>(dialog, "cboAnalysisTheme"), "sheds");
    Choose(Child<QComboBox>(dialog, "cboAnalysisUnit"), "SHED_ID");
    Choose(Child<QComboBox>(dialog, "cboLCTheme"), "landcov");
    Choose(Child<QComboBox>(dialog, "cboLCUnits"), "Meters");
    Choose(Child<QComboBox>(dialog, "cboLCType"), "NLCD 2001-2019");
    if (!c.impervious.empty()) Choose(Child<QComboBox>(dialog, "cboImpervious"), c.impervious.c_str());
    Child<QRadioButton>(dialog, "optPopDensity_2").setChecked(true);
    Child<QLineEdit>(dialog, "txtOutputTheme").setText(QString::fromStdString((results / name).string()));
    // Setting the text from code does not raise the signal that ends an edit by the user, so the
    // validation is called by hand before Run is clicked.
    dialog.txtOutputTheme_Validate();
    Child<QPushButton>(dialog, "cmdISRun").click();
    // The message is evaluated only when the assertion fails, so front() is not called on an empty
    // list.
    ASSERT_TRUE(reports.empty()) << reports.front();
    const fs::path output = results / (name + ".shp");
    ASSERT_TRUE(fs::exists(output)) << prompts.Describe();

    const Json record = Json::parse(quaro::test::ReadFile(results / (name + ".run.json")));
    EXPECT_EQ(record.at("host"), "quaro-desktop");
    // The dialog's run had no command line to record; the rerun arguments checked below stand in
    // its place.
    EXPECT_TRUE(record.at("command_line").is_null());
    EXPECT_EQ(record.at("counts").at("units"), c.selected.size());
    ASSERT_TRUE(record.contains("rerun")) << record.dump(2);
    std::vector<std::string> rerun = record.at("rerun");
    // Gives the argument after the first occurrence of the option, or "(none)" when the option is
    // absent or comes last. The cases without an impervious grid rely on this to show that
    // --impervious was left out.
    auto valueOf = [&rerun](const std::string& option) {
      const auto found = std::find(rerun.begin(), rerun.end(), option);
      return found == rerun.end() || found + 1 == rerun.end() ? std::string("(none)") : *(found + 1);
    };
    EXPECT_EQ(valueOf("--where"), c.where);
    EXPECT_EQ(valueOf("--analysis"), c.source);
    EXPECT_EQ(valueOf("--coefficient"), "Low");
    EXPECT_EQ(valueOf("--impervious"), c.impervious.empty() ? "(none)" : grid.string());
    EXPECT_EQ(record.at("options").at("--where"), c.where);

    // The rerun gets an output name of its own, so that the dialog's output stays in place for the
    // comparison; the other arguments are used as recorded.
    const fs::path again = results / (name + "_again.shp");
    *(std::find(rerun.begin(), rerun.end(), "--out") + 1) = again.string();
    // The record holds the arguments from "run" onward, so the program itself has to be put in
    // front.
    rerun.insert(rerun.begin(), (quaro::test::BinDir() / "quaro").string());
    const ChildResult rerunResult = RunChild(rerun);
    ASSERT_EQ(rerunResult.exitCode, 0) << rerunResult.err;
    const std::vector<std::string> values = AttributeValues(output);
    // Without this, two empty listings would pass as equal.
    EXPECT_FALSE(values.empty());
    EXPECT_EQ(AttributeValues(again), values);
    const std::vector<std::string> measured = MeasuredValues(values);
    // Two measured fields for each selected unit: the third case selects 2 units and expects 4
    // lines, while the cases without the grid expect none.
    EXPECT_EQ(measured.size(), c.impervious.empty() ? 0u : 2 * c.selected.size());
    EXPECT_EQ(MeasuredValues(AttributeValues(again)), measured);
  }
}

// Calls DesktopInvocation directly, with no dialog and no run, and compares the whole argument
// list, so the order of the options is checked too. No features are selected, and accordingly no
// --where is expected.
TEST_F(DesktopRunRecord, EquivalentCommandLineOfADensityRunWithAScenario) {
  const fs::path sample = quaro::test::SourceDir() / "data" / "sample";
  host::MemoryMap map;
  for (const char* file : {"landcov.tif", "sheds.shp", "popdens.shp", "newdev.shp"})
    map.AddLayer(host::gdal::OpenLayerFromFile((sample / file).string()));
  AnalysisParameters parameters;
  parameters.lcTheme = "landcov";
  parameters.lcUnits = "Feet";
  parameters.analysisTheme = "sheds";
  parameters.analysisUnit = "SHED_ID";
  parameters.popDensity = PopDensityOption::Calculate;
  parameters.density = {"popdens", "DENSITY", "1000", "1000", "200", "200"};
  // The rerun names the scenario's class by its text, "newdev.shp=Developed Open Space", and not
  // by the 21 given here.
  parameters.scenarios.push_back({2, "newdev", "Developed Open Space", 21});
  const engine::RunInvocation invocation =
      DesktopInvocation({parameters, "NLCD 2001-2019", "/opt/q", "/data/out/x.shp", "X layer"}, map);
  const std::string s = sample.string();
  const std::vector<std::string> expected{
      "run", "--analysis", s + "/sheds.shp", "--field", "SHED_ID", "--landcover", s + "/landcov.tif",
      "--units", "Feet", "--set", "NLCD 2001-2019", "--coefficient", "Calculate", "--density", s + "/popdens.shp",
      "--density-field", "DENSITY", "--high", "1000", "--low", "200",
      "--scenario", s + "/newdev.shp=Developed Open Space", "--out", "/data/out/x.shp", "--layer-name", "X layer",
      "--install-dir", "/opt/q", "--yes"};
  // Has to be an ASSERT, since the next check dereferences the optional.
  ASSERT_TRUE(invocation.rerun.has_value()) << invocation.rerunAbsent;
  EXPECT_EQ(*invocation.rerun, expected);
  EXPECT_EQ(invocation.host, "quaro-desktop");
}

// An installed desktop's rerun leaves the installed quaro to find its
// installation and the user's sets; --install-dir would make it private.
TEST_F(DesktopRunRecord, RerunNamesOnlyAPrivateInstallation) {
  host::MemoryMap map;
  for (const char* file : {"landcov.tif", "sheds.shp"})
    map.AddLayer(host::gdal::OpenLayerFromFile((quaro::test::SourceDir() / "data" / "sample" / file).string()));
  AnalysisParameters parameters;
  parameters.lcTheme = "landcov";
  parameters.analysisTheme = "sheds";
  parameters.analysisUnit = "SHED_ID";
  // The map and parameters are shared by both calls, so any difference between the lists comes
  // from the installation kind. If there is no rerun, the failure is recorded and an empty list
  // returned.
  auto rerun = [&](InstallationKind kind) {
    const engine::RunInvocation invocation =
        DesktopInvocation({parameters, "NLCD 2001-2019", "/opt/q", "/data/out/x.shp", "x", kind}, map);
    EXPECT_TRUE(invocation.rerun.has_value()) << invocation.rerunAbsent;
    return invocation.rerun.value_or(std::vector<std::string>{});
  };
  std::vector<std::string> named = rerun(InstallationKind::Private);
  const auto at = std::find(named.begin(), named.end(), "--install-dir");
  ASSERT_NE(at, named.end());
  ASSERT_NE(at + 1, named.end());
  EXPECT_EQ(*(at + 1), "/opt/q");
  // Takes out the option and its value, two elements. What remains must equal the shared
  // installation's list exactly, which shows that nothing else depends on the kind.
  named.erase(at, at + 2);
  EXPECT_EQ(rerun(InstallationKind::Shared), named);
}

// The land cover comes from a file but the units layer is built in memory, so one layer without a
// file is enough to leave out the whole rerun, with the reason given in rerunAbsent.
TEST_F(DesktopRunRecord, RerunIsAbsentWhenALayerHasNoFile) {
  host::MemoryMap map;
  map.AddLayer(host::gdal::OpenLayerFromFile((quaro::test::SourceDir() / "data" / "sample" / "landcov.tif").string()));
  map.AddLayer(host::MakePolygonLayer("units", {{"UID", host::FieldType::Integer}}));
  AnalysisParameters parameters;
  parameters.lcTheme = "landcov";
  parameters.analysisTheme = "units";
  parameters.analysisUnit = "UID";
  const engine::RunInvocation invocation =
      DesktopInvocation({parameters, "NLCD 2001-2019", "/opt/q", "/data/out/x.shp", "x"}, map);
  EXPECT_FALSE(invocation.rerun.has_value());
  EXPECT_EQ(invocation.rerunAbsent, "the Analysis Layer (units) has no file that quaro run could open");
  // The choices are recorded all the same.
  ASSERT_FALSE(invocation.options.empty());
  // With no path to give, the option records the layer's name.
  EXPECT_EQ(invocation.options.front().name, "--analysis");
  EXPECT_EQ(invocation.options.front().values, std::vector<std::string>{"units"});
}

}  // namespace
}  // namespace quaro::setup::test
