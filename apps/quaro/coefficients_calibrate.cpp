/*
 * Measures a coefficient set from two grids, adds it to the store and prints it as a table.
 * CalibrateSet first reads the store without a lock to check the names, then runs the long grid
 * pass, and only afterwards opens the store again under its lock to add the result. Each failure
 * before that second opening returns without having touched the store. AddCalibrateCommand
 * declares the options and runs CalibrateSet through inStore, with an InterruptWatch answering the
 * stop check.
 */
#include "coefficients_calibrate.h"

#include <fmt/format.h>
#include <fmt/ostream.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <optional>

#include "coefficients/calibrated_def.h"
#include "coefficients/calibration_table.h"
#include "coefficients/model_properties.h"
#include "coefficients/new_set.h"
#include "coefficients/store_session.h"
#include "host/gdal/calibrate_coefficients.h"
#include "interrupt_watch.h"
#include "run_progress.h"
#include "set_name_option.h"
#include "ui/console_prompts.h"
#include "util/error.h"

namespace quaro::cli {
namespace {

using calibration::CalibratedRow;

constexpr const char* kFailedTitle = "Calibration Unsuccessful";

// Turns a stored set into the plain rows a calibration request takes as its fallback; the order
// high, medium, low must match CoefficientRow.
std::vector<calibration::CoefficientRow> RowsOf(const coefficients::clsISLCDef& def) {
  std::vector<calibration::CoefficientRow> rows;
  for (const coefficients::clsLCClass& c : def.LCClasses())
    rows.push_back({c.ID(), c.LCName(), c.LCHigh(), c.LCMed(), c.LCLow()});
  return rows;
}

void PrintTable(const calibration::CalibratedSet& set, const std::string& from, std::ostream& out) {
  const std::vector<coefficients::CalibrationTableRow> table = coefficients::CalibrationTable(set, from);
  const coefficients::CalibrationTableRow& header = coefficients::CalibrationTableHeader();
  // The name column is at least 9 wide and grows to the longest name, so the header and the rows
  // share one width.
  std::size_t nameWidth = 9;
  for (const coefficients::CalibrationTableRow& row : table) nameWidth = std::max(nameWidth, row[1].size());
  auto print = [&](const coefficients::CalibrationTableRow& row) {
    std::string line = fmt::format("{:>10}  {:<{}}  {:>12}  {:>6}  {:>6}  {:>6}  {}", row[0], row[1], nameWidth, row[2],
                                   row[3], row[4], row[5], row[6]);
    // Removes the padding that empty last cells leave. For a line of spaces only, find_last_not_of
    // gives npos, npos + 1 wraps to 0 and the whole line is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    fmt::print(out, "{}\n", line);
  };
  print(header);
  for (const coefficients::CalibrationTableRow& row : table) print(row);
}

}  // namespace

int CalibrateSet(const std::filesystem::path& store, const CalibrateOptions& options, ConsoleStreams io,
                 const StopCheck& stop) {
  // Read without the lock: the pass may take minutes, and other commands
  // must not wait for it. The set joins the store as it is at the end.
  coefficients::clsISModelProperties props;
  if (!LoadStore(store, props, io)) return 1;
  // Refused before the grids are read: a long pass for a name that can't be saved helps no one.
  if (props.ISLCDefs().Find(options.name)) {
    fmt::print(io.err, "quaro: a coefficient set named '{}' is already in '{}'; choose another --name\n", options.name,
               store.string());
    return 1;
  }
  host::gdal::CalibrationRequest request;
  request.landCover = options.landCover;
  request.impervious = options.impervious;
  request.withinUnits = options.within;
  request.withinField = options.field;
  request.minCells = options.minCells;
  request.threads = options.threads;
  // An unknown --from set is also refused before the pass, and with status 1, not the 2 that
  // `show` gives for an unknown set.
  if (!options.from.empty()) {
    const coefficients::clsISLCDef* from = props.ISLCDefs().Find(options.from);
    if (!from) {
      fmt::print(io.err, "quaro: --from: no coefficient set named '{}' in '{}'\n", options.from, store.string());
      return 1;
    }
    request.from = RowsOf(*from);
  }

  calibration::CalibratedSet set;
  TermProgress progress(io.err, options.quiet);
  host::Progress marks = progress.Callback();
  // Draws the mark first, then asks whether to stop; returning false cancels the pass. With the
  // default StopCheck the function is empty, so the test must come before the call, and the pass
  // is never stopped from here.
  host::Progress callback = [&](double fraction, std::string_view message) {
    marks(fraction, message);
    return !(stop.stopRequested && stop.stopRequested());
  };
  try {
    set = host::gdal::CalibrateCoefficients(request, callback);
    progress.BreakLine();
  } catch (const Error& error) {
    // Ends the line of progress marks, so that the message starts on a line of its own.
    progress.BreakLine();
    // A cancelled pass arrives as an Error like the others. Without a stopStatus to ask, it is
    // reported as an ordinary failure with status 1.
    if (error.number() == errc::kCancelled && stop.stopStatus) {
      fmt::print(io.err, "quaro: interrupted; nothing was added\n");
      return stop.stopStatus();
    }
    fmt::print(io.err, "quaro: {}\n", error.description());
    return 1;
  }
  // leftOut and leftOutValues run in parallel: entry i of one belongs to entry i of the other.
  // These are notices only, and the remaining classes still make a set.
  for (std::size_t i = 0; i < set.leftOut.size(); ++i)
    fmt::print(io.err, "quaro: notice: class {} has {} cells, fewer than {}; it is left out of the set{}\n",
               set.leftOutValues[i], set.leftOut[i].cells, options.minCells,
               options.from.empty() ? " (--from SET would take its row from that set)" : "");
  // A row can be in the set without measured cells, copied from --from, so rows alone don't prove
  // that the grids overlap. A class that was left out does count: with a minimum of 100, one with
  // 40 cells still shows that cells were found.
  const bool anyCounted = !set.leftOut.empty() || std::any_of(set.rows.begin(), set.rows.end(), [](const CalibratedRow& row) {
    return row.measured.cells > 0;
  });
  if (!anyCounted) {
    fmt::print(io.err,
               "quaro: no land-cover cell has an impervious value: the grids don't overlap{}, or every cell is no "
               "data; nothing was added\n",
               options.within.empty() ? "" : " inside the units");
    return 1;
  }
  // Reached when cells were counted but every class fell below the minimum, which needs a
  // different message from grids that don't overlap.
  if (set.rows.empty()) {
    fmt::print(io.err, "quaro: no class has {} cells or more; nothing was added\n", options.minCells);
    return 1;
  }
  std::string problem;
  std::optional<coefficients::clsISLCDef> def = coefficients::CalibratedDef(set, options.name, problem);
  if (!def) {
    fmt::print(io.err, "quaro: {}\n", problem);
    return 1;
  }
  // Read afresh into a second object, because props may be minutes old by now. Adding the set to
  // props and saving that would drop what other commands stored during the pass.
  coefficients::clsISModelProperties current;
  std::optional<coefficients::StoreSession> session = OpenStore(store, current, io);
  if (!session) return 1;
  ui::ConsolePrompts prompts;
  if (!coefficients::AddNewSet(prompts, current, std::move(*def), *session, nullptr, kFailedTitle)) return 1;
  // Printed only once the set has been added, so a table on the output stream means that the store
  // has it.
  PrintTable(set, options.from, io.out);
  return 0;
}

void AddCalibrateCommand(CLI::App& coefficients, InStore inStore, int& status) {
  // The parser writes into these fields and the callback reads them after this function has
  // returned; the callback's copy of the shared pointer keeps them alive.
  auto options = std::make_shared<CalibrateOptions>();
  CLI::App* command = coefficients.add_subcommand(
      "calibrate", "Measure a new set from a land-cover grid and an impervious-surface grid (0-100 %) of its lattice");
  command->add_option("--landcover", options->landCover, "Land-cover grid (integer classes)")
      ->required()
      ->type_name("GRID")
      ->check(CLI::ExistingPath);
  command->add_option("--impervious", options->impervious,
                      "Impervious-surface grid: whole percentages 0-100, same CRS, cell size and lattice")
      ->required()
      ->type_name("GRID")
      ->check(CLI::ExistingPath);
  command->add_option("--name", options->name, "Name of the new set; must not be in use")
      ->required()
      ->type_name("NAME")
      ->check(NonEmptySetName());
  // FILE or FILE:LAYER (a GeoPackage's layer); the opener names a missing file.
  CLI::Option* within = command->add_option("--within", options->within,
                                            "Count only cells whose centres lie in these units")
                            ->type_name("UNITS");
  CLI::Option* field = command->add_option("--field", options->field, "Key field of the --within units")->type_name("KEY");
  // Needed both ways: units without a key field, or a key field without units, is a usage error.
  within->needs(field);
  field->needs(within);
  command->add_option("--min-cells", options->minCells,
                      "Fewest cells a class needs to be measured (default 100); fewer: taken from --from, else left out")
      ->type_name("N")
      ->check(CLI::PositiveNumber);
  command->add_option("--from", options->from,
                      "Set whose rows fill classes with too few cells; its classes the grid lacks are copied")
      ->type_name("SET");
  // 0 is accepted, as it is also the default and means one thread per CPU.
  command->add_option("--threads", options->threads, "Threads to read on (default: one per CPU)")
      ->type_name("N")
      ->check(CLI::NonNegativeNumber);
  command->add_flag("-q,--quiet", options->quiet, "No progress marks");
  command->footer(
      "Medium is each class's mean impervious percentage, Low its 25th and High its 75th percentile, "
      "rounded to 0.1.\n\n"
      "Example:\n"
      "  quaro coefficients calibrate --landcover nlcd_2019.tif --impervious impervious_2019.tif \\\n"
      "      --name \"NLCD 2019 measured\" --from \"NLCD 2001-2019\"");
  command->callback([=, &status] {
    // Lives in the callback, around the whole run, because both lambdas below refer to it.
    InterruptWatch interrupt;
    status = inStore([&](const std::filesystem::path& store) {
      return CalibrateSet(store, *options, {std::cout, std::cerr},
                          {[&] { return interrupt.Requested(); }, [&] { return interrupt.ExitStatus(); }});
    });
  });
}

}  // namespace quaro::cli
