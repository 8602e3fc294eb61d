// A run from the dialog of a shared (installed) QUARO: it works in a folder
// of its own under the runtime folder, writes nothing into the installation,
// reads the installation's report settings, and is turned away while
// another run writes the same output.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <filesystem>
#include <map>

#include "engine/run_folder.h"
#include "errors/error_handling.h"
#include "host/gdal/gdal_host.h"
#include "setup/frm_is_params.h"
#include "setup_test_support.h"
#include "support/fixtures.h"

namespace quaro::setup::test {
namespace {

namespace fs = std::filesystem;

// Three separate temporary folders let a test tell where a run wrote: install stands for the
// installation, runtime for the user's runtime folder and outputs for the user's own results.
// SetUp fills the installation and loads the sample layers; SetUpRun then makes the choices in a
// dialog that the test has already built and shown.
class SharedInstallationRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(install / "etc");
    fs::create_directories(results);
    fs::copy_file(quaro::test::SourceDir() / "data" / "etc" / "isprops.xml", install / "etc" / "isprops.xml");
    // The first test looks for this organization in the .met report. It also compares the
    // installation's whole listing with what SetUp put there, so a file added here must be added
    // to that list.
    quaro::test::WriteFile(install / "etc" / "report_settings", "organization=Shared Installation Test Office\n");
    ErrorHandling::Install([this] { return std::make_unique<RecordedErrorLog>(&reports); }, nullptr);
    const fs::path sample = quaro::test::SourceDir() / "data" / "sample";
    for (const char* file : {"landcov.tif", "sheds.shp"})
      application->Map().AddLayer(host::gdal::OpenLayerFromFile((sample / file).string()));
  }
  void TearDown() override {
    // The factory holds this fixture and its dialogs point at reports, so the error module lets go
    // of both before the members are destroyed.
    ErrorHandling::ReleaseDialog();
    ErrorHandling::Install({}, nullptr);
  }

  template <class Widget>
  static Widget& Child(const QWidget& form, const char* name) {
    auto* widget = form.findChild<Widget*>(name);
    if (!widget) throw std::runtime_error(std::string("no control ") + name);
    return *widget;
  }
  static void Choose(QComboBox& combo, const char* text) {
    // Text that is not in the list gives -1, and setting that index would quietly clear the combo.
    // The assertion names the missing text instead, but it leaves only this helper, so SetUpRun
    // goes on with its next choice.
    const int index = combo.findText(text);
    ASSERT_GE(index, 0) << text;
    combo.setCurrentIndex(index);
  }
  void SetUpRun(frmISParams& dialog) {
    const std::map<std::string, std::string> environment{{"XDG_RUNTIME_DIR", runtime.path().string()}};
    // The lambda keeps its own copy of the map because the dialog calls it after SetUpRun has
    // returned. Names other than XDG_RUNTIME_DIR read as empty, whatever the machine's real
    // environment holds.
    dialog.SetEnvironment([environment](const char* name) {
      auto found = environment.find(name);
      return found == environment.end() ? std::string() : found->second;
    });
    Choose(Child<QComboBox>(dialog, "cboAnalysisTheme"), "sheds");
    Choose(Child<QComboBox>(dialog, "cboAnalysisUnit"), "SHED_ID");
    // Choosing the grid also picks a unit, so the unit is chosen after it; in the other order the
    // grid's pick could replace Meters.
    Choose(Child<QComboBox>(dialog, "cboLCTheme"), "landcov");
    Choose(Child<QComboBox>(dialog, "cboLCUnits"), "Meters");
    Choose(Child<QComboBox>(dialog, "cboLCType"), "NLCD 2001-2019");
    Child<QRadioButton>(dialog, "optPopDensity_1").setChecked(true);
    Child<QLineEdit>(dialog, "txtOutputTheme").setText(QString::fromStdString((results / "sheds_is").string()));
    // Setting the text from code does not finish an edit as a user leaving the box would, so the
    // validation that accepts the output is called directly.
    dialog.txtOutputTheme_Validate();
  }

  quaro::test::TempDir install;
  quaro::test::TempDir runtime;
  quaro::test::TempDir outputs;
  // Built from outputs, which must therefore stay declared above it.
  const fs::path results = outputs.path() / "results";
  std::shared_ptr<host::gdal::GdalApplication> application = host::gdal::MakeGdalApplication();
  ui::ScriptedPrompts prompts;
  std::vector<std::string> reports;
};

TEST_F(SharedInstallationRunTest, RunWorksOutsideTheInstallationAndReadsItsReportSettings) {
  frmISParams dialog(*application, install.path(), prompts, nullptr, InstallationKind::Shared);
  ASSERT_TRUE(dialog.Loaded()) << prompts.Describe();
  dialog.show();
  SetUpRun(dialog);
  // The checks follow directly, so they rely on the run being over when click() returns.
  Child<QPushButton>(dialog, "cmdISRun").click();
  EXPECT_TRUE(reports.empty()) << (reports.empty() ? "" : reports[0]);
  ASSERT_TRUE(fs::exists(results / "sheds_is.shp")) << prompts.Describe();
  EXPECT_NE(quaro::test::ReadFile(results / "sheds_is.met").find("Shared Installation Test Office"), std::string::npos)
      << "the metadata report does not name the installation's organization";
  // Paths relative to the installation drop the temporary folder's changing name, and sorting is
  // needed because directory iteration has no fixed order. Folders are entries too, hence the
  // plain "etc" in the expected list.
  std::vector<std::string> installed;
  for (const auto& entry : fs::recursive_directory_iterator(install.path()))
    installed.push_back(fs::relative(entry.path(), install.path()).string());
  std::sort(installed.begin(), installed.end());
  EXPECT_EQ(installed, (std::vector<std::string>{"etc", "etc/isprops.xml", "etc/report_settings"}));
  ASSERT_TRUE(fs::is_directory(runtime / "quaro")) << "the run did not work under the runtime folder";
  EXPECT_TRUE(fs::is_empty(runtime / "quaro")) << "the run's folder stayed after it";
}

TEST_F(SharedInstallationRunTest, RunOnAnOutputAnotherRunWritesIsTurnedAway) {
  frmISParams dialog(*application, install.path(), prompts, nullptr, InstallationKind::Shared);
  ASSERT_TRUE(dialog.Loaded()) << prompts.Describe();
  dialog.show();
  {
    // The claim names the same parent folder and output file as the dialog's run will. It is held
    // until the closing brace, so the second run starts after its release.
    auto other = engine::RunFolder::Claim((runtime / "quaro").string(), (results / "sheds_is.shp").string());
    ASSERT_TRUE(other);
    SetUpRun(dialog);
    Child<QPushButton>(dialog, "cmdISRun").click();
    EXPECT_EQ(prompts.MessageTexts(), std::vector<std::string>{
                                          "Another analysis is writing this output. Wait until it has finished, or "
                                          "choose another output, then run the analysis again."});
    // Checked while the claim is still held: if the refused run left a file, the last check of
    // this test would pass on that leftover.
    EXPECT_FALSE(fs::exists(results / "sheds_is.shp"));
  }
  // All choices are made again, so this run does not depend on what the refused attempt left in
  // the dialog.
  SetUpRun(dialog);
  Child<QPushButton>(dialog, "cmdISRun").click();
  EXPECT_TRUE(fs::exists(results / "sheds_is.shp")) << "the output is free once the other run ended";
}

}  // namespace
}  // namespace quaro::setup::test
