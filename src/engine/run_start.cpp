/*
 * StartRun takes a request by value and carries it through a fixed order: ChoicesHold,
 * SettleGridUnits, claiming a folder when runBase is set, locking and emptying "temp", writing the
 * parameter file, calling the driver. Refused can come only from the first two, which work on the
 * request and the map; later failures give Stopped. The unit settled on the way is stored in the
 * request, so it must be decided before the parameters are written. RunDriver is the default last
 * step and hands the call to a fresh clsISExecuteModel.
 */
#include "engine/run_start.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "engine/bas_util.h"
#include "engine/class_table_target.h"
#include "engine/cls_is_execute_model.h"
#include "engine/grid_units.h"
#include "engine/output_checks.h"
#include "engine/output_clash.h"
#include "engine/output_staging.h"
#include "engine/run_folder.h"
#include "engine/run_lock.h"
#include "engine/temp_folder.h"
#include "errors/trap.h"
#include "host/map.h"
#include "host/raster.h"
#include "params/param_file_format.h"
#include "ui/prompts.h"
#include "util/error.h"

namespace quaro::engine {

namespace fs = std::filesystem;

namespace {

constexpr const char* kRunStartModule = "clsISExecuteModel";

// The layers the run will read, found in the map as the driver finds them.
std::vector<RunInput> InputsOf(const AnalysisParameters& parameters, const host::IMap& map) {
  std::vector<RunInput> inputs;
  // A name that finds no layer in the map adds nothing here, so a missing layer is not refused by
  // the clash checks.
  auto add = [&](const char* role, const std::string& name) {
    host::LayerPtr layer = FindLayer(name, map);
    if (!layer) return;
    // Stays empty for a layer that isn't a feature layer or has no feature class.
    std::string dataset;
    if (host::FeatureLayerPtr features = host::AsFeatureLayer(layer)) {
      if (host::FeatureClassPtr featureClass = features->FeatureClass()) dataset = featureClass->Name();
    }
    std::vector<std::string> files = LayerSourceFiles(layer);
    // A shapefile's style beside it is the user's too, though GDAL lists it not.
    for (std::size_t i = 0, count = files.size(); i < count; ++i) {
      // The loop's count is taken before it starts, so the styles appended to files are not
      // visited themselves. Indexing, rather than iterators, survives the reallocation push_back
      // may cause. For "roads.shp" the path tried is "roads.qml" in the same folder.
      fs::path style(files[i]);
      if (style.extension() != ".shp" && style.extension() != ".SHP") continue;
      style.replace_extension(".qml");
      std::error_code error;
      if (fs::is_regular_file(style, error)) files.push_back(style.string());
    }
    inputs.push_back({role, name, std::move(files), dataset});
  };
  add("Analysis Layer", parameters.analysisTheme);
  add("Land Cover Layer", parameters.lcTheme);
  // The density layer is read only under Calculate; with another option a name left in that field
  // must not cause a clash.
  if (parameters.popDensity == PopDensityOption::Calculate) add("Population Density Layer", parameters.density.layer);
  for (const ScenarioRow& row : parameters.scenarios) add("Development Scenario", row.layer);
  if (!parameters.impervious.empty()) add("Impervious Grid", parameters.impervious);
  return inputs;
}

std::vector<std::string> OutputFiles(const RunStartRequest& request) {
  std::vector<std::string> files;
  for (const std::string& name : ResultFileNames(request.outputFileName, request.layerName)) {
    files.push_back((fs::path(request.outputFolder) / name).string());
  }
  // A GeoPackage's table is checked by its layers (ClassTableClash), not as a file.
  const std::string& classTable = request.parameters.classTable;
  // fs::absolute resolves a relative class table against the process's current directory, not
  // against the output folder.
  if (!classTable.empty() && !ParseClassTableTarget(classTable).InGeoPackage()) {
    files.push_back(fs::absolute(classTable).string());
  }
  return files;
}

// Returns false in all cases, so that a check can show its message and fail in a single return
// statement.
bool Refuse(ui::Prompts& prompts, const std::string& message, const std::string& title) {
  prompts.Message(message, ui::MessageStyle{ui::Buttons::Ok, ui::Icon::Exclamation}, title);
  return false;
}

// The choices that can be refused before anything is touched.
bool ChoicesHold(const RunStartRequest& request, ui::Prompts& prompts) {
  // Checked first because the file names and the output place below are built from the layer name.
  if (request.layerName.find_first_of("/\\") != std::string::npos) {
    return Refuse(prompts,
                  "The layer name '" + request.layerName +
                      "' can't hold a path separator (/ or \\): the files beside a GeoPackage's layer are named "
                      "after it in the output folder.",
                  "Layer Name");
  }
  if (!request.parameters.classTable.empty()) {
    if (auto problem = ClassTableProblem(request.parameters.classTable, request.outputFolder)) {
      return Refuse(prompts, *problem, "Class Table");
    }
  }
  const OutputPlace place{request.outputFolder, request.outputFileName, request.layerName,
                          request.parameters.classTable};
  if (auto problem = OutputPlaceProblem(place)) {
    return Refuse(prompts, *problem, IsGeoPackageName(request.outputFileName) ? "Output GeoPackage" : "Output Shapefile");
  }
  // The clash checks compare the output with the map's layers; without a focus map they are
  // skipped and the choices hold.
  if (host::MapPtr map = request.application.Document().FocusMap()) {
    const std::vector<RunInput> inputs = InputsOf(request.parameters, *map);
    if (auto clash = OutputClash(OutputFiles(request), inputs)) return Refuse(prompts, *clash, "Output Shapefile");
    // Remains empty for a shapefile output, and ClassTableClash below receives it that way.
    std::string container;
    if (IsGeoPackageName(request.outputFileName)) {
      container = (fs::path(request.outputFolder) / request.outputFileName).string();
      if (auto clash = ContainerLayerClash(container, request.layerName, inputs)) {
        return Refuse(prompts, *clash, "Output GeoPackage");
      }
    }
    if (auto clash = ClassTableClash(request.parameters.classTable, container, request.layerName, inputs)) {
      return Refuse(prompts, *clash, "Class Table");
    }
  }
  return true;
}

// The grid's unit decides the run's; false when the user's choice must be
// refused.
bool SettleGridUnits(RunStartRequest& request, ui::Prompts& prompts) {
  host::MapPtr map = request.application.Document().FocusMap();
  host::RasterLayerPtr grid = map ? host::AsRasterLayer(FindLayer(request.parameters.lcTheme, *map)) : nullptr;
  if (!grid || !grid->Raster()) return true;  // the driver says what is missing
  // The decision takes the unit the user chose, possibly empty, and the grid's spatial reference.
  // It can bring a refusal, which ends the run, or a notice, after which the run goes on with the
  // decided unit.
  const GridUnits units =
      DecideGridUnits(request.parameters.lcUnits, request.parameters.lcTheme, grid->Raster()->GetSpatialReference());
  if (units.refusal) return Refuse(prompts, *units.refusal, "Land Cover Grid Units");
  if (units.notice) prompts.Notice(*units.notice, "Land Cover Grid Units");
  // WriteParamsToFile later writes these same parameters, so the driver reads the decided unit and
  // not the one first chosen.
  request.parameters.lcUnits = units.units;
  return true;
}

}  // namespace

// The model is configured before ExecuteModel, and its step times are copied out afterwards
// because it ends with this function. They are copied for a run that wrote nothing too.
bool RunDriver(const DriverCall& call, ui::Prompts& prompts, std::vector<StepTime>* stepTimes, bool keepTemp) {
  clsISExecuteModel model(prompts, call.progress);
  model.KeepTemp(keepTemp);
  model.SetInvocation(call.invocation);
  model.SettingsFolder(call.installationFolder);
  const bool written = model.ExecuteModel(call.application, call.workFolder, call.fileName, call.outputFolder,
                                          call.outputFileName, call.layerName, call.lock);
  if (stepTimes) *stepTimes = model.StepDurations();
  return written;
}

RunStartOutcome StartRun(RunStartRequest request, ui::Prompts& prompts) {
  // The short circuit keeps a unit notice from appearing for a request that ChoicesHold has
  // already refused.
  if (!ChoicesHold(request, prompts) || !SettleGridUnits(request, prompts)) return RunStartOutcome::Refused;

  std::string workFolder = request.workFolder;
  // Declared before the lock, so it is destroyed after it: the lock object inside the run's folder
  // goes first on each way out.
  std::unique_ptr<RunFolder> runFolder;
  if (!request.runBase.empty()) {
    try {
      runFolder = RunFolder::Claim(request.runBase,
                                   (fs::path(request.outputFolder) / request.outputFileName).string());
    } catch (const Error& error) {
      prompts.Message(error.description(), ui::MessageStyle{ui::Buttons::Ok, ui::Icon::Exclamation}, "");
      return RunStartOutcome::Stopped;
    }
    // A null result, unlike a raised Error, means that another run holds the same output.
    if (!runFolder) {
      prompts.Message(kSameOutputMessage, ui::MessageStyle{ui::Buttons::Ok, ui::Icon::Exclamation}, "");
      return RunStartOutcome::Stopped;
    }
    workFolder = runFolder->Path();
  }
  // The parameter file is written and read under the lock of "temp", so
  // that a run of another process can't replace it in between.
  const std::string temp = TempFolder(workFolder);
  std::unique_ptr<RunLock> lock;
  // When "temp" isn't a plain folder, it is neither locked nor emptied; lock stays null and the
  // driver is given a null pointer.
  if (IsPlainFolder(temp)) {
    lock = RunLock::TryAcquire(temp);
    if (!lock) {
      prompts.Message(kAnotherRunMessage, ui::MessageStyle{ui::Buttons::Ok, ui::Icon::Exclamation}, "");
      return RunStartOutcome::Stopped;
    }
    // What a killed run left in "temp" would stop this one.
    const bool cleared = Reporting({"StartRun", kRunStartModule}, false, [&] {
      EmptyFolder(temp, {kRunLockFileName});
      return true;
    });
    if (!cleared) return RunStartOutcome::Stopped;
  }
  if (!WriteParamsToFile(temp, param_file::kFileName, request.parameters, prompts)) {
    // A file cut short (a full disk) is no use to anyone; temp stays empty.
    std::error_code ignored;
    // Removed only under the lock, since without it the file might belong to another run. The
    // error code keeps a failed removal from throwing over the outcome.
    if (lock) fs::remove(fs::path(temp) / param_file::kFileName, ignored);
    return RunStartOutcome::Stopped;
  }
  // The fallback captures the request by reference, which holds because the driver is called
  // before StartRun returns. A driver given by the caller doesn't receive stepTimes or keepTemp.
  const Driver driver = request.driver ? request.driver : [&request](const DriverCall& call, ui::Prompts& shown) {
    return RunDriver(call, shown, request.stepTimes, request.keepTemp);
  };
  // workFolder may be the run's own folder by now, so request.workFolder goes along separately as
  // the installation folder where the settings are read. The lock and invocation pointers are
  // valid only during this call.
  const bool written =
      driver(DriverCall{request.application, workFolder, param_file::kFileName, request.outputFolder,
                        request.outputFileName, request.layerName, request.progress, lock.get(), &request.invocation,
                        request.workFolder},
             prompts);
  // Keep must be called before runFolder is destroyed on return. It applies to a run without a
  // result as well, whose intermediate data may be wanted too.
  if (runFolder && request.keepTemp) {
    runFolder->Keep();
    prompts.Notice("The run's intermediate data are kept in " + temp + " until the next run starts.", "");
  }
  return written ? RunStartOutcome::Written : RunStartOutcome::Stopped;
}

}  // namespace quaro::engine
