/*
 * Lets tests work the analysis dialog without reading real folders or running the model. SetUp
 * hands the recording folder to the application, and Open() builds the dialog and plugs in the
 * environment lookup and the run driver. When a test presses Run, the driver copies the request
 * and the parameter file into `runs`, then calls `onRun` if a test has set it. `dialog` is null
 * until Open() has been called, and the control helpers dereference it without a check.
 */
#pragma once

// The analysis dialog opened on the sample map, with a stand-in for the
// shapefile folder (it records what was deleted) and for the run driver
// (it records what it was asked and keeps the parameter file's text).

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <map>
#include <optional>

#include "setup/frm_is_params.h"
#include "params/param_file_format.h"
#include "setup_test_support.h"
#include "support/fixtures.h"
#include "util/error.h"

namespace quaro::setup::test {

// One object plays every folder: whatever path is opened, the workspace lists the same `datasets`.
// A deletion is noted in `deleted` but doesn't shorten `datasets`, so a deleted name is still
// listed afterwards.
class RecordingFolder final : public host::IWorkspaceFactory {
 public:
  std::vector<host::DatasetName> datasets;
  std::vector<std::string> opened;
  std::vector<std::string> deleted;

  // Notes each path in call order, repeats included. The workspace keeps a reference to this
  // object, so the RecordingFolder must outlive it.
  std::unique_ptr<host::IWorkspace> OpenFromFile(const std::string& folder) override {
    opened.push_back(folder);
    return std::make_unique<Workspace>(*this, folder);
  }
  std::unique_ptr<host::IRasterWorkspace> OpenRasterWorkspace(const std::string&) override {
    throw Error(errc::kHost, "test", "no raster workspaces here");
  }

 private:
  class Workspace final : public host::IWorkspace {
   public:
    Workspace(RecordingFolder& owner, std::string path) : owner_(owner), path_(std::move(path)) {}
    std::string Path() const override { return path_; }
    // Creating and opening throw, so a dialog that tried to would show up as an error instead of
    // passing unnoticed.
    host::FeatureClassPtr CreateFeatureClass(const std::string&, const std::vector<host::FieldDef>&,
                                             const std::string&) override {
      throw Error(errc::kHost, "test", "not here");
    }
    host::TablePtr CreateTable(const std::string&, const std::vector<host::FieldDef>&) override {
      throw Error(errc::kHost, "test", "not here");
    }
    std::vector<host::DatasetName> Datasets() const override { return owner_.datasets; }
    host::FeatureClassPtr OpenFeatureClass(const std::string&) override { throw Error(errc::kHost, "test", "not here"); }
    host::TablePtr OpenTable(const std::string&) override { throw Error(errc::kHost, "test", "not here"); }
    void DeleteDataset(const host::DatasetName& dataset) override { owner_.deleted.push_back(dataset.name); }

   private:
    RecordingFolder& owner_;
    std::string path_;
  };
};

// Copies of the request's values, because the request itself is only lent for the length of the
// driver call. The driver fills the fields by position, so their order has to match its
// initialiser.
struct RecordedRun {
  std::string workFolder;
  std::string fileName;
  std::string outputFolder;
  std::string outputFileName;
  std::string layerName;
  // Tells whether the request carried a lock at all, not what state the lock was in.
  bool locked = false;
  std::string paramFile;
};

class DialogTest : public SetupTest {
 protected:
  void SetUp() override {
    SetupTest::SetUp();
    application.SetWorkspaceFactory(&folder);
  }

  frmISParams& Open() {
    // On a second call the new dialog is built before the assignment destroys the old one. A test
    // that needs the old one gone first must reset `dialog` itself.
    dialog = std::make_unique<frmISParams>(application, work.path(), prompts);
    // Looks in `environment` at the time of the call, so a test can change variables after Open().
    // A name that isn't in the map reads as an empty string.
    dialog->SetEnvironment([this](const char* name) {
      auto found = environment.find(name);
      return found == environment.end() ? std::string() : found->second;
    });
    dialog->SetModelRunner([this](const RunRequest& request) {
      RecordedRun run{request.workFolder, request.fileName, request.outputFolder, request.outputFileName,
                      request.layerName, request.lock != nullptr, {}};
      // The text is read during the call, because temp is expected to be empty once a run is over.
      run.paramFile = quaro::test::ReadFile(std::filesystem::path(request.workFolder) / "temp" / request.fileName);
      runs.push_back(run);
      // Comes after the push, so the hook already finds this run at the end of `runs`.
      if (onRun) onRun();
      return true;
    });
    return *dialog;
  }

  QComboBox& Combo(const char* name) { return Child<QComboBox>(*dialog, name); }
  QLineEdit& Box(const char* name) { return Child<QLineEdit>(*dialog, name); }
  QRadioButton& Option(int index) {
    return Child<QRadioButton>(*dialog, ("optPopDensity_" + std::to_string(index)).c_str());
  }
  QWidget* Focused() const { return dialog->focusWidget(); }
  // Qt gives null when no control has had the focus; "(none)" then makes a readable mismatch.
  std::string FocusedName() const { return Focused() ? Focused()->objectName().toStdString() : "(none)"; }

  // Types the output text and leaves the box, as the user does.
  void AcceptOutput(const std::string& text) {
    Box("txtOutputTheme").setText(QString::fromStdString(text));
    dialog->txtOutputTheme_Validate();
  }

  RecordingFolder folder;
  std::map<std::string, std::string> environment;
  // Declared after `folder` and `environment`, and so destroyed before them.
  std::unique_ptr<frmISParams> dialog;
  std::vector<RecordedRun> runs;
  std::function<void()> onRun;
};

}  // namespace quaro::setup::test
