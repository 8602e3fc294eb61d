/*
 * Turns the parsed options of `quaro run` into analysis parameters and starts the engine with
 * them. RunAnalysis sets up the signal watch, progress and prompts, calls Run, and turns what it
 * throws into an exit status. Run finds the installation and its coefficient set, opens the
 * layers, checks fields and filter, fills in the parameters and calls engine::StartRun. Choices
 * found wrong on the way are thrown as UsageError before the engine starts. The signal watch is
 * polled by the filter and by the run's progress callback.
 */
#include "run_analysis.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "coefficients/coefficient_store.h"
#include "coefficients/store_location.h"
#include "coefficients_actions.h"
#include "engine/bas_util.h"
#include "engine/run_folder.h"
#include "engine/run_start.h"
#include "host/gdal/gdal_host.h"
#include "interrupt_watch.h"
#include "run_map.h"
#include "run_progress.h"
#include "run_prompts.h"
#include "params/param_file_format.h"
#include "params/write_params.h"
#include "util/error.h"
#include "util/number_text.h"

namespace quaro::cli {

namespace fs = std::filesystem;

namespace {

// Has no base class, so neither the handlers for Error nor the one for std::exception catch it. It
// travels from any depth of Run to its own handler in RunAnalysis, which returns kRunUsageError.
struct UsageError {
  std::string message;
};

// Any other text counts as Calculate, so a new coefficient choice must be added here as well as to
// the list the parser accepts.
PopDensityOption OptionOf(const std::string& coefficient) {
  if (coefficient == "High") return PopDensityOption::High;
  if (coefficient == "Medium") return PopDensityOption::Medium;
  if (coefficient == "Low") return PopDensityOption::Low;
  return PopDensityOption::Calculate;
}

// The result refers to the set that Find points to, so `props` must stay alive and unchanged while
// it is used.
const coefficients::clsISLCDef& FindSet(const coefficients::clsISModelProperties& props, const std::string& name,
                                        const fs::path& store) {
  const coefficients::clsISLCDef* set = props.ISLCDefs().Find(name);
  if (!set) {
    throw UsageError{"--set '" + name + "': no such coefficient set in " + store.string() + " (its sets: " +
                     SetNames(props) + ")"};
  }
  return *set;
}

// A scenario's target: a class name of the set, or else a class value.
ScenarioRow ScenarioRowOf(const coefficients::clsISLCDef& set, const ScenarioOption& scenario, int rowNumber,
                          const std::string& layerName) {
  ScenarioRow row;
  row.rowNumber = static_cast<std::int16_t>(rowNumber);
  row.layer = layerName;
  for (const coefficients::clsLCClass& lcClass : set.LCClasses()) {
    if (lcClass.LCName() == scenario.className) {
      row.className = lcClass.LCName();
      row.classValue = lcClass.ID();
      return row;
    }
  }
  // Names were tried first, so a class that is named with digits is matched by its name. Otherwise
  // "21" gives the class value 21 and the class name "21", whether or not the set has such a
  // class.
  try {
    row.classValue = TextToInt32(scenario.className);
  } catch (const Error&) {
    throw UsageError{"--scenario " + scenario.source + ": '" + scenario.className +
                     "' is neither a class name of the set nor a class value"};
  }
  row.className = scenario.className;
  return row;
}

// A field the run groups or reads by, checked before anything is written.
void RequireField(const host::IFeatureLayer& layer, const std::string& option, const std::string& field) {
  // A layer without a table counts as lacking the field, and the message then has an empty list of
  // fields.
  host::FeatureClassPtr table = layer.FeatureClass();
  const int position = table ? table->FindField(field) : -1;
  // The name is compared once more so that just the exact spelling passes, whatever match
  // FindField accepts.
  if (position >= 0 && table->Field(position).name == field) return;
  std::string names;
  for (int i = 0; table && i < table->FieldCount(); ++i) {
    const host::FieldDef& known = table->Field(i);
    if (known.type == host::FieldType::ObjectId || known.type == host::FieldType::Geometry) continue;
    names += (names.empty() ? "" : ", ") + known.name;
  }
  throw UsageError{option + " " + field + ": no such field in " + layer.Name() + " (its fields: " + names + ")"};
}

// Adds up the total first because each share is taken from it: steps of 1 s and 3 s print 25.0 %
// and 75.0 %. A total of zero prints 0.0 rather than dividing by it.
void PrintTimings(const std::vector<engine::StepTime>& steps) {
  double total = 0;
  for (const engine::StepTime& step : steps) total += step.seconds;
  for (const engine::StepTime& step : steps) {
    std::fprintf(stderr, "time %-32s %9.3f s %5.1f %%\n", step.step.c_str(), step.seconds,
                 total > 0 ? 100 * step.seconds / total : 0.0);
  }
  std::fprintf(stderr, "time %-32s %9.3f s\n", "total", total);
}

// The run stopped by a signal: its exit status.
int Interrupted(const fs::path& out, const InterruptWatch& interrupt) {
  std::cerr << "quaro run: interrupted; nothing was written, and an earlier " << out.filename().string()
            << " is as it was" << std::endl;
  // SIGINT is 2 and gives 130; SIGTERM is 15 and gives 143.
  return interrupt.ExitStatus();
}

int Run(const RunOptions& options, const GlobalOptions& globals, engine::RunInvocation invocation, RunPrompts& prompts,
        TermProgress& progress, const InterruptWatch& interrupt) {
  const Installation installation = FindInstallation(globals);
  const fs::path installDir = fs::absolute(installation.folder);
  if (!fs::is_directory(installDir)) throw UsageError{"--install-dir " + installDir.string() + ": no such folder"};
  const bool shared = installation.kind == InstallationKind::Shared;
  // A private installation is worked in directly. A shared one gets no folders here; its run is
  // given a base folder of its own further down.
  if (!shared) {
    // As the enabled extension does: the work folders exist before a run.
    fs::create_directories(installDir / param_file::kTempFolder);
    fs::create_directories(installDir / "output");
  }

  const fs::path store = coefficients::StoreLocation({installDir, installation.kind}).ReadPath();
  coefficients::clsISModelProperties props;
  if (!coefficients::GetISModelProperties(props, store)) {
    throw UsageError{"the coefficient store " + store.string() + " can't be read"};
  }
  const coefficients::clsISLCDef& set = FindSet(props, options.set, store);

  std::vector<ScenarioOption> scenarios;
  // Precondition: every scenario text parses, since the result is dereferenced at once. The
  // command calls ValidateRunOptions before it comes here; the same holds for ParseJoin below.
  for (const std::string& text : options.scenarios) scenarios.push_back(*ParseScenario(text));

  // The opening time covers making the host, building the map, the join, the field checks and the
  // filter. A steady clock keeps it right when the system time is changed meanwhile.
  const auto openingStarted = std::chrono::steady_clock::now();
  std::shared_ptr<host::gdal::GdalApplication> application;
  try {
    application = host::gdal::MakeGdalApplication(host::gdal::GdalHostOptions{options.threads});
  } catch (const Error& error) {
    throw UsageError{"--threads " + std::to_string(options.threads) + ": " + error.description()};
  }
  RunLayers layers;
  try {
    layers = BuildRunMap(*application, options, scenarios);
    // The join comes before the field checks, so --field is looked up in the layer as joined.
    if (!options.join.empty()) JoinTable(*application, *layers.analysis, *ParseJoin(options.join));
    RequireField(*layers.analysis, "--field", options.field);
    if (layers.density) RequireField(*layers.density, "--density-field", options.densityField);
    if (!options.where.empty()) {
      // A filter over a large layer takes time: Ctrl-C stops it.
      const host::Progress cancel = [&interrupt](double, std::string_view) { return !interrupt.Requested(); };
      // The filter is given the text of --analysis, not the opened layer; what it returns becomes
      // that layer's selection.
      std::vector<std::int64_t> selected = SelectWhere(options.analysis, options.where, cancel);
      if (selected.empty()) {
        prompts.Message("No analysis feature matches --where " + options.where + "; nothing to analyse.", 48, "");
        return kRunStopped;
      }
      layers.analysis->SetSelection(std::move(selected));
    }
  } catch (const Error& error) {
    // A cancelled filter is an interruption, not a mistake in the options, so it must be told
    // apart before the general case below makes a usage error of it.
    if (error.number() == errc::kCancelled) {
      return Interrupted(fs::path(options.out), interrupt);
    }
    // Passed on unchanged, so that a damaged file is not reported as a usage error with status 2.
    if (error.number() == errc::kBadFileFormat) throw;
    throw UsageError{error.description()};
  }

  const double openingSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - openingStarted).count();
  const fs::path out = fs::absolute(options.out);
  if (!fs::is_directory(out.parent_path())) throw UsageError{"--out " + options.out + ": its folder doesn't exist"};

  AnalysisParameters parameters;
  parameters.lcTheme = layers.landcover->Name();
  parameters.lcUnits = options.units;
  parameters.analysisTheme = layers.analysis->Name();
  parameters.analysisUnit = options.field;
  parameters.popDensity = OptionOf(options.coefficient);
  if (layers.density) {
    // Each bound fills two neighbouring places: with --high 10 and --low 2 the list ends in 10,
    // 10, 2, 2.
    parameters.density = {layers.density->Name(), options.densityField, options.high, options.high, options.low,
                          options.low};
  }
  parameters.cells = options.cells == "fraction" ? CellRule::Fraction : CellRule::Centre;
  parameters.outputTheme = out.string();
  // Without --layer-name, /tmp/sheds_is.shp gives the layer name sheds_is.
  parameters.outputThemeName = options.layerName.empty() ? out.stem().string() : options.layerName;
  // Entry i of `scenarios` and entry i of `layers.scenarios` belong together, so the two lists
  // must keep the same order. Row numbers count from 1.
  for (std::size_t i = 0; i < scenarios.size(); ++i) {
    parameters.scenarios.push_back(
        ScenarioRowOf(set, scenarios[i], static_cast<int>(i) + 1, layers.scenarios[i]->Name()));
  }
  if (!options.classTable.empty()) parameters.classTable = fs::absolute(options.classTable).string();
  parameters.noDataArea = options.noDataArea;
  parameters.isRange = options.isRange;
  if (layers.impervious) parameters.impervious = layers.impervious->Name();
  // These classes are asked for by set name; the `set` found above serves the scenario rows.
  for (const coefficients::clsLCClass& lcClass : props.ISLCDefs().ClassesOfSetsNamed(options.set)) {
    parameters.classes.push_back({lcClass.ID(), lcClass.LCName(), lcClass.LCHigh(), lcClass.LCMed(), lcClass.LCLow()});
  }

  std::vector<engine::StepTime> steps{{"opening the files", openingSeconds}};
  // A copy for the run record; `steps` itself is kept for the timings printed at the end.
  invocation.steps = steps;
  std::vector<engine::StepTime> runSteps;
  // Copied now because `parameters` is moved into the request before the layer name is passed.
  const std::string layerName = parameters.outputThemeName;
  // Holds references to objects owned by RunAnalysis, which outlive the call to StartRun.
  // Returning false asks the run to stop.
  host::Progress callback = [&progress, &interrupt](double fraction, std::string_view) {
    progress.Advance(fraction);
    return !interrupt.Requested();
  };
  // The request carries a pointer to `runSteps`, so that vector must stay in place until StartRun
  // has returned; it is read after that.
  engine::RunStartRequest request{*application, installDir.string(), std::move(parameters), out.parent_path().string(),
                                  out.filename().string(), layerName, std::move(callback), {}, &runSteps,
                                  options.keepTemp, std::move(invocation)};
  // An installed quaro's folder is no one's to write: each run works in a
  // folder of its own.
  if (shared) request.runBase = engine::DefaultRunBase(coefficients::ProcessEnvironmentValue);
  const engine::RunStartOutcome outcome = engine::StartRun(std::move(request), prompts);
  progress.BreakLine();
  if (options.timings) {
    // The opening step goes first and counts in the total, so the shares cover opening and run
    // together.
    steps.insert(steps.end(), runSteps.begin(), runSteps.end());
    PrintTimings(steps);
  }
  // A Ctrl-C that comes once the result is in place changes nothing.
  if (interrupt.Requested() && outcome != engine::RunStartOutcome::Written) return Interrupted(out, interrupt);
  switch (outcome) {
    case engine::RunStartOutcome::Written:
      // The path goes to standard output, while the timings and error messages here go to standard
      // error, so a script can read the path by itself.
      std::cout << out.string() << std::endl;
      return kRunWritten;
    case engine::RunStartOutcome::Refused:
      return kRunUsageError;
    case engine::RunStartOutcome::Stopped:
      break;
  }
  return kRunStopped;
}

}  // namespace

int RunAnalysis(const RunOptions& options, const GlobalOptions& globals, engine::RunInvocation invocation) {
  // Before the host starts any thread, so that none of them takes the signals.
  InterruptWatch interrupt;
  // `prompts` is given `progress`, so `progress` must be declared before it and is destroyed after
  // it.
  TermProgress progress(std::cerr, options.quiet);
  RunPrompts prompts(options.yes, options.quiet, progress);
  try {
    return Run(options, globals, std::move(invocation), prompts, progress, interrupt);
  } catch (const UsageError& error) {
    progress.BreakLine();
    std::cerr << "quaro run: " << error.message << std::endl;
    return kRunUsageError;
  } catch (const std::exception& error) {
    progress.BreakLine();
    std::cerr << "quaro run: " << error.what() << std::endl;
    return kRunStopped;
  }
}

}  // namespace quaro::cli
