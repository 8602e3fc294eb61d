/*
 * Carries out one analysis from the parameter file to the published output. ExecuteModel deals
 * with locking, run state, error reporting, publishing and clean-up, while Run does the work and
 * leaves its results in run_. Run checks its inputs and claims the output before the long steps,
 * tabulates land cover by unit, passes the area table through the scenarios in turn, sums density
 * pieces back to units, then dissolves into a staging folder. Exceptions end Run early, and
 * ExecuteModel publishes only after a clean return and a written run record. The state must be let
 * go before the temp folder is emptied.
 */
#include "engine/cls_is_execute_model.h"

#include <chrono>
#include <exception>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "engine/bas_util.h"
#include "engine/cls_is_ds_adjustment.h"
#include "engine/impervious_check.h"
#include "engine/cls_is_get_lc_area.h"
#include "engine/class_table_target.h"
#include "engine/cls_is_table_functions.h"
#include "engine/cls_population_density.h"
#include "engine/coefficient_order.h"
#include "engine/projection_check.h"
#include "engine/result_extras.h"
#include "engine/run_outcome.h"
#include "engine/execute_model_state.h"
#include "engine/output_checks.h"
#include "engine/output_staging.h"
#include "engine/overlap_notices.h"
#include "engine/run_folder.h"
#include "engine/run_lock.h"
#include "engine/temp_folder.h"
#include "engine/unit_feature_check.h"
#include "engine/unit_key_check.h"
#include "errors/trap.h"
#include "ui/prompts.h"
#include "util/error.h"

namespace quaro::engine {

namespace {

// Shares of the run's progress.
constexpr double kDensityEnd = 0.1;
// Each constant is where a stage ends, so a stage's share is the gap to the one before: tabulation
// runs from 0.1 to 0.6, half of the whole bar. It starts at 0.1 even when no density is
// calculated. The values must keep rising.
constexpr double kTabulationEnd = 0.6;
constexpr double kScenariosEnd = 0.75;
constexpr double kDissolveEnd = 0.95;

// Unlike RunStopped, this error has not been shown yet: it travels up to ExecuteModel, whose
// catch-all reports it with the layer's name in the text.
[[noreturn]] void LayerNotFound(const std::string& name) {
  throw Error(errc::kObjectNotSet, kErrorSource, "Object variable or With block variable not set (layer " + name + ")");
}

// The run ends early; what ended it has been shown already.
struct RunStopped {};

}  // namespace

clsISExecuteModel::clsISExecuteModel(ui::Prompts& prompts, host::Progress progress)
    : prompts_(prompts), progress_(progress ? std::move(progress) : host::NoProgress()) {}

clsISExecuteModel::~clsISExecuteModel() = default;

// Returns true only when the new output has been published. A caller that passes heldLock answers
// for the lock itself: then no lock is taken here and "temp" is not emptied beforehand. A lock
// taken here lives in ownLock until the function returns, so it still covers publishing and
// clean-up.
bool clsISExecuteModel::ExecuteModel(host::IApplication& pApp, const std::string& pWorkPath,
                                     const std::string& pFileName, const std::string& shpPath,
                                     const std::string& shpName, const std::string& LayerName,
                                     const RunLock* heldLock) {
  const std::string temp = TempFolder(pWorkPath);
  std::unique_ptr<RunLock> ownLock;
  if (!heldLock && IsPlainFolder(temp)) {
    ownLock = RunLock::TryAcquire(temp);
    if (!ownLock) {
      prompts_.Message(kAnotherRunMessage, 48, "");
      return false;
    }
    // What a killed run left goes; the parameter file its caller wrote stays.
    Reporting({"ExecuteModel", kExecuteModelModule}, [&] { EmptyFolder(temp, {kRunLockFileName, pFileName}); });
  }

  const auto started = std::chrono::system_clock::now();
  times_.Clear();
  application_ = &pApp;
  // Each call gets a fresh state, so no layer, table or count carries over from an earlier run. It
  // is a member because the step methods called from Run share it.
  run_ = std::make_unique<RunState>();
  run_->application = &pApp;
  run_->workFolder = pWorkPath;
  bool finished = false;
  {
    // Run can return normally although a step wrapped in Reporting has failed, because such errors
    // are shown and not passed on. So a normal return is not enough, and finished takes its value
    // from the outcome, which has to exist before Run starts.
    RunOutcome outcome(progress_);
    try {
      Run(pFileName, shpPath, shpName, LayerName);
      finished = outcome.Clean();
    } catch (const RunStopped&) {
    } catch (...) {
      // Rethrowing inside Reporting sends errors of any type down the same reporting path.
      // finished stays false, so nothing is published.
      Reporting({"ExecuteModel", kExecuteModelModule}, [] { std::rethrow_exception(std::current_exception()); });
    }
  }
  // The result takes its place only when every step worked; otherwise the
  // staged files go and the previous result stays as it was.
  bool written = finished && run_->outputLayer != nullptr;
  // The record comes before publishing: if it can't be written, written turns false and the
  // previous result is kept.
  if (written) written = WriteRunRecordFile(LayerName, started);
  if (written) {
    StepTimes::Span span(times_, "putting the result in place");
    written = PublishOutput(shpPath, shpName, LayerName);
  }
  // This does not depend on written, so the tables of a failed run are kept too. It has to come
  // before run_ and application_ are let go, since WriteKeptTables needs both.
  if (keepTemp_) {
    StepTimes::Span span(times_, "keeping the intermediate tables");
    WriteKeptTables(pWorkPath);
  }
  // Let go of every dataset in "temp" and in the staging folder before
  // they are emptied.
  if (run_->reader) run_->reader->FlushParameters();
  // The reader is tested above because a run that ends before Run creates it, for want of a map
  // for instance, leaves it null.
  run_.reset();
  if (!keepTemp_) {
    StepTimes::Span span(times_, "clean-up");
    // application_ is cleared only after this call: without it isCleanUp can't ask the host to
    // delete its datasets and only empties the folder.
    isCleanUp(pWorkPath);
  }
  application_ = nullptr;
  return written;
}

// Has no return value: it ends early by throwing, and what it made stays in run_ for ExecuteModel
// to publish or drop. The order matters, as later steps read fields of the state that earlier ones
// set or replace, above all analysisLayer and analysisFieldName.
void clsISExecuteModel::Run(const std::string& pFileName, const std::string& shpPath, const std::string& shpName,
                            const std::string& LayerName) {
  RunState& run = *run_;
  host::IApplication& application = *run.application;
  application.TakeNotices();  // an earlier run's repairs are not this run's
  run.document = &application.Document();
  run.map = run.document->FocusMap();
  if (!run.map) LayerNotFound("map");
  host::IMap& map = *run.map;

  std::optional<StepTimes::Span> span;
  // Each emplace destroys the running span before it builds the next, so the steps follow one
  // another without overlapping. An exception ends the current span as the stack unwinds.
  span.emplace(times_, "reading parameters and layers");
  run.reader = std::make_unique<clsReadParams>(prompts_);
  clsReadParams& reader = *run.reader;
  reader.ReadParameters(run.workFolder, pFileName);
  run.request = reader.Request();
  const RunRequest& request = run.request;

  run.analysisLayer = host::AsFeatureLayer(FindLayer(request.analysisTheme, map));
  run.analysisFieldName = request.analysisUnit;
  run.lcLayer = host::AsRasterLayer(FindLayer(request.lcTheme, map));
  // analysisFieldName changes on the way, to the joined copy's field, to the density pieces' key
  // and back to the units' key. chosenFieldName keeps the name the user picked.
  run.chosenFieldName = run.analysisFieldName;
  if (!run.analysisLayer || !run.analysisLayer->FeatureClass()) LayerNotFound(request.analysisTheme);
  if (!run.lcLayer) LayerNotFound(request.lcTheme);
  if (!CheckLandCoverProjection(prompts_, application, *run.analysisLayer, *run.lcLayer)) throw RunStopped{};
  if (!CheckUnitFeatures(*run.analysisLayer, run.analysisFieldName, prompts_, application.Threads(),
                         &run.counts.features)) {
    throw RunStopped{};
  }
  if (!CheckOverlayFeatures(request, map, prompts_)) throw RunStopped{};
  // The flags say which further forms the unit keys will pass through in this run, so that a key
  // that would not fit one of them is found now and not after the tabulation.
  const KeyTargets keyTargets{.shapefileOutput = !IsGeoPackageName(shpName),
                              .densityPieces = request.popDensity == PopDensityOption::Calculate,
                              .scenarioPieces = !request.scenarios.empty(),
                              .joinedCopy = run.analysisLayer->FeatureClass()->IsJoined()};
  if (!CheckUnitKeysFit(*run.analysisLayer, run.analysisFieldName, keyTargets, prompts_, progress_)) {
    throw RunStopped{};
  }
  // The order of the coefficients only earns a notice; the run goes on with them as given.
  if (request.isRange) {
    if (const std::string notice = CoefficientOrderNotice(request.classes, request.units); !notice.empty())
      prompts_.Notice(notice, kCoefficientOrderTitle);
  }
  if (!request.impervious.empty()) {
    // An empty path is a refusal here. Past this block it can only mean that no impervious layer
    // was asked for, and MeasureImpervious is given it either way.
    run.imperviousPath = CheckImperviousLayer(prompts_, application, map, request.impervious, *run.lcLayer);
    if (run.imperviousPath.empty()) throw RunStopped{};
  }
  // A joined layer is left out because its output key will not be this field: the layer is copied
  // further down and the key name is then taken from the copy.
  if (!run.analysisLayer->FeatureClass()->IsJoined()) {
    const host::IFeatureClass& units = *run.analysisLayer->FeatureClass();
    const int key = units.FindField(run.analysisFieldName);
    if (key >= 0) {
      if (auto problem = OutputKeyFieldProblem(units.Field(key).name, IsGeoPackageName(shpName), AddNewFields())) {
        prompts_.Message(*problem, 48, "Unit Field");
        throw RunStopped{};
      }
    }
  }
  // Made before the long steps, so that an output folder the run can't
  // write in, or another run writing the same output, stops it at once.
  run.staging = OutputStaging::Claim(shpPath, shpName, LayerName, application.ShapefileWorkspaceFactory());
  // No staging means that another run holds the same output. Nothing has been tabulated yet, so
  // stopping here costs little.
  if (!run.staging) {
    prompts_.Message(kSameOutputMessage, 48, "");
    throw RunStopped{};
  }
  run.reportStem = ReportStem(shpName, LayerName);
  // Opens a GeoPackage for writing and tells the staging at once, before a later step can throw,
  // which file it is and whether opening it created it.
  auto openContainer = [&](const std::string& path) {
    std::unique_ptr<host::IOutputContainer> opened = application.ShapefileWorkspaceFactory().OpenOutputContainer(path);
    if (!opened) throw Error(errc::kInvalidProcedureCall, kErrorSource, "This host can't write the GeoPackage " + path);
    run.staging->NoteOpened(opened->Path(), opened->Made());
    return opened;
  };
  // For a shapefile output run.container stays null, and the code below uses that to tell the two
  // kinds of output apart.
  if (IsGeoPackageName(shpName)) run.container = openContainer((std::filesystem::path(shpPath) / shpName).string());
  // Another GeoPackage than the output's takes the class table in a
  // transaction of its own, opened only when the table is written: other
  // runs writing tables of their own into it wait for its lock meanwhile.
  std::string classTableGeoPackage;
  if (!request.classTable.empty()) {
    const ClassTableTarget classTable = ParseClassTableTarget(request.classTable);
    // Three cases follow. A CSV file gets a lock and a staged path. A table in another GeoPackage
    // gets a lock, and its container is opened later. A table in the output's own GeoPackage gets
    // neither: the claim on the output already covers it, and it is written through run.container.
    // SameFile compares the files, so two spellings of one path need not count as two.
    const bool inOutput = classTable.InGeoPackage() && run.container && SameFile(classTable.path, run.container->Path());
    if (!inOutput) {
      // The lock is kept in the run state and not in a local variable, so it is still held while
      // ExecuteModel publishes and goes only with run_.
      run.classTableLock = RunLock::TryAcquireFile(ClassTableLockPath(classTable));
      if (!run.classTableLock) {
        prompts_.Message(
            "Another analysis is writing the class table " + request.classTable +
                ". Wait until it has finished, or choose another class table, then run the analysis again.",
            48, "");
        throw RunStopped{};
      }
    }
    if (!classTable.InGeoPackage()) {
      // A path set here also marks the table as a CSV file for the later steps, which then stream
      // it during the dissolve instead of writing it afterwards.
      run.classTableStaged = run.staging->StageFile(request.classTable);
    } else if (!inOutput) {
      classTableGeoPackage = classTable.path;
    }
  }

  // A joined layer is copied to a plain shapefile, its selection carried
  // over unit by unit.
  host::FeatureClassPtr analysisClass = run.analysisLayer->FeatureClass();
  if (analysisClass->IsJoined()) {
    host::FeatureLayerPtr joined = run.analysisLayer;
    host::FeatureLayerPtr copy =
        CreateShapefile(application, run.workFolder, run.analysisFieldName, *analysisClass, prompts_);
    if (!copy || !copy->FeatureClass()) throw RunStopped{};
    run.chosenFieldName = run.analysisFieldName;
    // The copy holds the unit key at position 2, and its name there may differ from the joined
    // layer's, so it is read back from the copy. From here on the run works with that name.
    run.analysisFieldName = copy->FeatureClass()->Field(2).name;
    if (joined->SelectionCount() >= 1) {
      const int chosen = analysisClass->FindField(run.chosenFieldName);
      for (auto cursor = joined->SearchSelection(); const host::Row* feature = cursor->Next();) {
        // Features are matched by key, not by row: one selected feature selects every feature of
        // the copy with the same key. Add keeps what earlier turns of the loop selected.
        copy->Select(host::QueryFilter::Where(run.analysisFieldName, host::CompareOp::Equal, feature->Get(chosen)),
                     host::SelectionMethod::Add);
      }
    }
    run.analysisLayer = copy;
  }

  // The main tabulation and all scenarios share this one description, so they measure on the same
  // grid with the same classes. It holds pointers into run.request and run.kept, which must not be
  // replaced while it is in use. The kept pointer is null unless intermediate tables are to stay.
  const LandCoverRun landCover{run.workFolder,   run.lcLayer,   &request.classes,
                               request.popDensity, request.units, keepTemp_ ? &run.kept : nullptr,
                               request.cells};
  clsISGetLCArea tabulator(application, prompts_, host::ScaledProgress(kDensityEnd, kTabulationEnd, progress_));

  // Taken before the density step puts a layer of pieces in place of the units, so that it names
  // the key field of the units themselves.
  run.unitKeyName = StoredFieldName(run.analysisFieldName, *run.analysisLayer->FeatureClass());
  const bool densityRun = request.popDensity == PopDensityOption::Calculate;
  if (densityRun) {
    span.emplace(times_, "population density");
    host::FeatureLayerPtr densityLayer = host::AsFeatureLayer(FindLayer(request.density.layer, map));
    clsPopulationDensity density(application, prompts_, host::ScaledProgress(0, kDensityEnd, progress_));
    if (!density.DensityCalculation(densityLayer, request.density.field, request.density.high.value,
                                    request.density.low.value, run.analysisLayer, run.analysisFieldName, map,
                                    run.workFolder)) {
      prompts_.Message(
          "Error calculting the Population Density:\r"
          "  1) Check that the Analysis Layer and the Population Density Layer overlap.\r"
          "  2) Check that the Analysis Layer and the Population Density Layer are in the same projection.",
          64, "Population Density Calculation Error");
      throw RunStopped{};
    }
    run.counts.unitsOutsideDensity = density.UnitsOutside();
    run.analysisLayer = density.NewAnalysisTheme();
    // The units' key name has to be saved before it is overwritten two lines below. From here
    // until the pieces are summed, a row of the area table stands for one density piece of a unit,
    // and its key is the piece's key.
    run.preDensityFieldName = run.analysisFieldName;
    run.dissolveFieldName = density.FragmentKeyFieldName();
    run.analysisFieldName = density.NewAnalysisFieldName();
  }

  span.emplace(times_, "tabulation");
  // The same read of the grid finds the units on no-data cells.
  tabulator.FindKeysTouchingNoData(true);
  tabulator.CountNoDataCells(request.noDataArea);
  // These three calls only set what the next tabulation should collect, so they must come before
  // isGetLCArea; the answers are read from the tabulator after it. The split by class is asked for
  // only when a class table will be written.
  tabulator.MeasureImpervious(run.imperviousPath, !request.classTable.empty());
  run.areaTable = tabulator.isGetLCArea({.landCover = landCover,
                                         .analysisTheme = run.analysisLayer,
                                         .zoneField = run.analysisFieldName,
                                         .tmpZone = "tmpZone",
                                         .areaTemp = "areaTemp"});
  if (!run.areaTable) throw RunStopped{};
  if (const auto& noData = tabulator.NoDataAreas()) {
    // In a density run the keys are those of pieces. The flag tells the extras so, here and for
    // the measured areas below.
    for (const auto& [key, area] : *noData) run.extras.AddNoData(key, area, densityRun);
  }
  // What the grid measures today: the scenarios after this leave it as it is.
  if (const auto& measured = tabulator.Measured()) {
    for (const auto& unit : *measured) run.extras.AddMeasured(unit.key, unit.area, unit.byClass, densityRun);
    if (const std::string notice = ImperviousNoDataNotice(tabulator.MeasuredNoDataCells()); !notice.empty())
      prompts_.Notice(notice, "Impervious Grid");
  }
  if (!tabulator.OverlappingKeys().empty())
    prompts_.Notice(OverlappingUnitsNotice(tabulator.OverlappingKeys(), request.analysisTheme, densityRun),
                    kOverlappingUnitsTitle);
  if (const auto& touching = tabulator.KeysTouchingNoData()) {
    // The set is created even when no key touches no-data, so an empty set means that none was
    // found, while an unset one means that the question was not answered.
    run.tabulatedTouches.emplace();
    for (const std::string& key : *touching) {
      // Pieces are brought back to their unit: if two of a unit's three pieces touch no-data, both
      // give the same unit key.
      run.tabulatedTouches->insert(densityRun ? UnitKeyOfFragment(key) : key);
    }
  }

  span.emplace(times_, "scenarios");
  const std::vector<ScenarioRow>& scenarios = request.scenarios;
  // n starts at 2 and numbers the temporary datasets, so the scenario at index 0 makes dsZone2,
  // dsarea2 and dsInt2. Its index is n - 2 and the first later one is n - 1. With three scenarios
  // each has a share of 0.05: the last has n = 4, starts at 0.7 and gets an empty list of later
  // layers.
  int n = 2;
  const double scenarioShare = scenarios.empty() ? 0 : (kScenariosEnd - kTabulationEnd) / scenarios.size();
  // Each scenario knows the ones after it: where they overlap, the later wins.
  std::vector<host::FeatureLayerPtr> scenarioLayers;
  // All layers are looked up before the first scenario runs, since each one needs those after it.
  // A null entry is passed over as a later layer, but stops the run when its own turn comes.
  for (const ScenarioRow& row : scenarios) scenarioLayers.push_back(host::AsFeatureLayer(FindLayer(row.layer, map)));
  for (const ScenarioRow& row : scenarios) {
    const double from = kTabulationEnd + scenarioShare * (n - 2);
    const std::string suffix = std::to_string(n);
    std::vector<host::FeatureLayerPtr> later(scenarioLayers.begin() + (n - 1), scenarioLayers.end());
    clsISDSAdjustment adjustment(application, prompts_, host::ScaledProgress(from, from + scenarioShare, progress_));
    // The table one scenario returns is what the next one adjusts, so the order of the rows
    // counts. A skipped scenario hands the table on unchanged; null means that the run must stop.
    run.areaTable = adjustment.isDSAdjustment({.landCover = landCover,
                                               .table = run.areaTable,
                                               .scenarioTheme = scenarioLayers[n - 2],
                                               .analysisTheme = run.analysisLayer,
                                               .analysisFieldName = run.analysisFieldName,
                                               .classValue = row.classValue,
                                               .zoneName = "dsZone" + suffix,
                                               .areaName = "dsarea" + suffix,
                                               .intersectName = "dsInt" + suffix,
                                               .laterScenarios = std::move(later)});
    if (!run.areaTable) throw RunStopped{};
    // One entry is added for each scenario, empty when it was not skipped, so positions here match
    // those in request.scenarios.
    run.scenarioSkips.push_back(adjustment.SkippedBecause());
    ++n;
  }

  if (densityRun) {
    span.emplace(times_, "summing density pieces");
    clsISTableFunctions tables(application, prompts_);
    // Summing makes a table by unit and drops the division by density. With coefficient ranges the
    // table of pieces is therefore held until isCalPctIS has run.
    if (request.isRange) run.densityPieces = run.areaTable;
    run.areaTable = tables.SumTable(*run.areaTable, "areaTab", run.analysisFieldName, run.preDensityFieldName,
                                    run.workFolder);
    run.analysisFieldName = run.preDensityFieldName;
    if (!run.areaTable) throw RunStopped{};
    if (keepTemp_) run.kept.Keep(run.areaTable);
  }

  // The result fields and the completeness marks are made ready first, so
  // that the dissolve writes each unit once with all its fields.
  span.emplace(times_, "result fields");
  // No later step in this method reads the area table or the pieces, so both are let go before the
  // dissolve. With kept tables the area table stays referenced.
  isCalPctIS(run.areaTable);
  run.densityPieces.reset();
  if (!keepTemp_) run.areaTable.reset();
  host::CheckProgress(progress_, kScenariosEnd, "");  // a cancel inside a reporting step ends the run here
  span.emplace(times_, "completeness");
  isSetCompleteArea(run.analysisLayer);
  host::CheckProgress(progress_, kScenariosEnd, "");
  span.emplace(times_, "dissolve and writing the output");
  if (!run.classTableStaged.empty()) {
    Reporting({"WriteClassTable", kExecuteModelModule}, [&] {
      ClassTablePlace place;
      place.stagedPath = run.classTableStaged;
      // The stream has to exist before the dissolve starts and is finished after it. If making it
      // fails, the error is reported and the table is not tried again below, because the staged
      // path is still set; the run then does not count as clean.
      run.classTableStream = std::make_unique<ClassTableStream>(request, run.extras, place, true);
    });
  }
  const std::string& staged = run.staging->Folder();
  // The output goes to the staging folder, not to shpPath; PublishOutput puts it in place once Run
  // is over.
  run.outputLayer = DissolveAnalysisLayer(run.analysisLayer, staged, shpName, LayerName);
  if (!run.outputLayer) {
    // Told already; the steps after it would only add that the layer is missing.
    if (run.extrasMade.valid()) run.extrasMade.wait();
    throw RunStopped{};
  }
  if (const std::string notice = RepairedPolygonsNotice(application.TakeNotices()); !notice.empty())
    prompts_.Notice(notice, kRepairedPolygonsTitle);
  run.counts.units = static_cast<std::int64_t>(run.outputKeys.size());
  run.counts.unitsNotComplete = static_cast<std::int64_t>(run.incompleteOids.size());
  // The extras are whole from here on.
  Reporting({"isCalPctIS", kExecuteModelModule}, [&] { run.ReadyExtras(); });
  if (run.classTableStream) {
    span.emplace(times_, "class table");
    Reporting({"WriteClassTable", kExecuteModelModule}, [&] { run.classTableStream->Finish(); });
    run.classTableStream.reset();
  } else if (!request.classTable.empty() && run.classTableStaged.empty()) {
    // Reached only for a table in a GeoPackage. It waits for the dissolve because it needs the
    // output's unit keys and the definition of its unit field, which is at position 2.
    span.emplace(times_, "class table");
    Reporting({"WriteClassTable", kExecuteModelModule}, [&] {
      ClassTablePlace place;
      place.stagedPath = run.classTableStaged;
      if (!classTableGeoPackage.empty()) run.classTableContainer = openContainer(classTableGeoPackage);
      // A container of its own exists only when the table goes to another GeoPackage; otherwise
      // the output's container takes it.
      place.container = run.classTableContainer ? run.classTableContainer.get() : run.container.get();
      if (run.outputLayer->FeatureClass()) place.unitField = run.outputLayer->FeatureClass()->Field(2);
      WriteClassTable(request, run.extras, run.outputKeys, place);
    });
  }
  // Must stay after both ways of writing the class table, as they read the extras.
  run.extras = {};
  run.staging->StartWriteback();
  host::CheckProgress(progress_, kDissolveEnd, "");
  span.emplace(times_, "legend and layer file");
  const std::string dataFile = IsGeoPackageName(shpName) ? shpName : ShapefileFileName(shpName);
  // The layer is still staged, but the legend step is also given the path the data will have once
  // published, since the staging folder does not last.
  isUpdateLegend(run.outputLayer, staged, (std::filesystem::path(shpPath) / dataFile).string());
  MarkIncompleteUnits(run.outputLayer);
  host::CheckProgress(progress_, kDissolveEnd, "");
  run.document->Refresh();
  span.emplace(times_, "reports");
  isWriteMetadata(staged, LayerName);
  span.reset();
  // The last point where a cancel can take effect. Publishing has not begun, so the previous
  // result is still untouched.
  host::CheckProgress(progress_, 1, "");
}

// Runs after the result has been published or refused, so a failure here is reported but does not
// change what ExecuteModel returns. There is nothing to do when no table was kept.
void clsISExecuteModel::WriteKeptTables(const std::string& workFolder) {
  Reporting({"isCleanUp", kExecuteModelModule}, [&] {
    if (!run_ || run_->kept.Empty() || !application_) return;
    auto workspace = application_->ShapefileWorkspaceFactory().OpenFromFile(TempFolder(workFolder));
    run_->kept.WriteAll(*workspace);
  });
}

// Called once run_ is gone, so that no dataset in the folder is still held by the run. Errors are
// reported and do not affect the result.
void clsISExecuteModel::isCleanUp(const std::string& workFolder) {
  Reporting({"isCleanUp", kExecuteModelModule}, [&] {
    const std::string temp = TempFolder(workFolder);
    // A "temp" that is a link would lead the deletions out of the
    // installation; such a folder is left alone.
    if (!IsPlainFolder(temp)) throw Error(errc::kPathNotFound, kErrorSource, "Path not found: " + temp);
    if (application_) {
      // The host deletes its datasets with their side files; whatever it
      // leaves goes in the pass over the folder below.
      auto workspace = application_->ShapefileWorkspaceFactory().OpenFromFile(temp);
      for (const host::DatasetName& dataset : workspace->Datasets()) {
        // A dataset that can't be deleted does not keep the others from going. Rasters need a
        // workspace of their own kind for this.
        try {
          if (dataset.type == host::DatasetType::Raster) {
            application_->ShapefileWorkspaceFactory().OpenRasterWorkspace(temp)->DeleteRasterDataset(dataset.name);
          } else {
            workspace->DeleteDataset(dataset);
          }
        } catch (...) {
        }
      }
    }
    // The lock file stays because the lock on this folder, the run's own or its caller's, is still
    // held at this point.
    EmptyFolder(temp, {kRunLockFileName});
  });
}

}  // namespace quaro::engine
