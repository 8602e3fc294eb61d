/*
 * Executes the model in the test's own process and gathers what it reports. The constructor
 * creates the folders and hooks this object into the global error handling, and the destructor
 * unhooks it. In between, Run builds a map, writes the parameter file into the temp folder and has
 * the model read it there.
 */
#include "engine_run.h"

#include "engine/cls_is_execute_model.h"
#include "errors/error_handling.h"
#include "run_fixture.h"
#include "params/write_params.h"

namespace quaro::test {

namespace fs = std::filesystem;

namespace {

class RecordingDialog final : public IErrorDialog {
 public:
  explicit RecordingDialog(std::vector<std::string>* log) : log_(log) {}
  void AppendErrorText(const std::string& text) override { log_->push_back(text); }
  void SetVisible(bool visible) override { visible_ = visible; }
  bool Visible() const override { return visible_; }

 private:
  std::vector<std::string>* log_;
  bool visible_ = false;
};

}  // namespace

// The installed lambda captures this, and the handler keeps the address of prompts, so the object
// must stay in place until its destructor has run.
EngineRun::EngineRun() {
  fs::create_directories(Temp());
  fs::create_directories(OutFolder());
  ErrorHandling::Install([this] { return std::make_unique<RecordingDialog>(&reports); }, &prompts);
}

// The dialog goes first because it writes into reports, which is destroyed after this body.
EngineRun::~EngineRun() {
  ErrorHandling::ReleaseDialog();
  ErrorHandling::Install(nullptr, nullptr);
}

bool EngineRun::Run(const std::function<bool(double, std::string_view)>& progress, const std::string& outName) {
  application = host::gdal::MakeGdalApplication();
  application->Map().AddLayer(host::gdal::OpenLayerFromFile(Geo("units.shp")));
  application->Map().AddLayer(host::gdal::OpenLayerFromFile(Geo(landCover)));

  AnalysisParameters parameters;
  // Themes are named by file stem, so lc.tif becomes lc.
  parameters.lcTheme = fs::path(landCover).stem().string();
  parameters.lcUnits = "Meters";
  parameters.analysisTheme = "units";
  parameters.analysisUnit = "UID";
  parameters.popDensity = PopDensityOption::Medium;
  parameters.outputTheme = (OutFolder() / outName).string();
  parameters.outputThemeName = fs::path(outName).stem().string();
  parameters.classes = {{11, "Open Water", 0, 0, 0},
                        {21, "Developed Open Space", 19, 10, 5},
                        {22, "Developed Low Intensity", 49, 35, 20},
                        {23, "Developed Medium Intensity", 79, 65, 50}};
  parameters.classTable = classTable.string();
  if (!WriteParamsToFile(Temp().string(), "model_params.txt", parameters, prompts)) return false;

  // An empty std::function tests false, so the default argument runs without progress.
  engine::clsISExecuteModel model(prompts, progress ? host::Progress(progress) : host::NoProgress());
  return model.ExecuteModel(*application, Install().string(), "model_params.txt", OutFolder().string(), outName,
                            parameters.outputThemeName);
}

bool EngineRun::TempEmpty() const { return fs::is_empty(Temp()); }

// Directory order is unspecified, so sort the names before comparing them with a list.
std::vector<std::string> EngineRun::OutputFiles() const {
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(OutFolder())) files.push_back(entry.path().filename().string());
  return files;
}

}  // namespace quaro::test
