/*
 * Declares the options of `quaro run` and ties them to the analysis. While the command line is
 * parsed, CLI11 writes the values into one shared RunOptions and itself enforces required options,
 * fixed choices and ranges. Options that name files first pass through a step that turns file URIs
 * into paths. The callback then has ValidateRunOptions check the options as a whole, and either
 * reports the problem or calls RunAnalysis; both ways set the caller's exit status.
 */
#include "run_command.h"

#include <iostream>
#include <memory>

#include "engine/record_file_names.h"
#include "run_analysis.h"
#include "run_invocation.h"
#include "run_options.h"
#include "util/file_uri.h"

namespace quaro::cli {

void AddRunCommand(CLI::App& app, GlobalOptions& globals, int& status) {
  // Parsing happens after this function has returned, and the options below are bound to members
  // of this object. The callback's copy of the pointer keeps it alive until then.
  auto options = std::make_shared<RunOptions>();
  CLI::App* run = app.add_subcommand("run", "Estimate the impervious share of analysis units from a land-cover grid");
  // Options that `run` doesn't know are offered to the main parser, which is what lets --config
  // stand after the subcommand.
  run->fallthrough();
  run->add_option("--analysis", options->analysis, "Analysis polygon layer, FILE[:LAYER]")->required();
  run->add_option("--field", options->field, "Field of the analysis layer that groups its polygons into units")
      ->required();
  run->add_option("--landcover", options->landcover, "Land-cover grid (any raster GDAL reads)")->required();
  // Not required, so the text may be left at its default. The match is exact: "meters" is refused.
  run->add_option("--units", options->units,
                  "Linear unit of the land-cover grid (default: the unit of its coordinate system; needed for a grid "
                  "without one)")
      ->check(CLI::IsMember({"Meters", "Feet"}));
  // The name can't be checked while parsing, because the store depends on the installation folder,
  // which may come later on the line. FindSet in run_analysis.cpp looks it up.
  run->add_option("--set", options->set, "Coefficient set of the installation's store (exact name)")->required();
  // Keep these spellings in step with OptionOf in run_analysis.cpp, which takes a word it doesn't
  // know as Calculate.
  run->add_option("--coefficient", options->coefficient,
                  "Coefficient for every unit, or Calculate to take it from a population-density layer")
      ->required()
      ->check(CLI::IsMember({"High", "Medium", "Low", "Calculate"}));
  // The run compares this text with "fraction" and takes anything else as the centre rule, so a
  // third choice needs a change there too.
  run->add_option("--cells", options->cells,
                  "How cells count toward a unit: centre (a cell belongs to the unit holding its centre) or fraction "
                  "(the exact part of each cell inside the unit; for units a few cells wide, such as parcels)")
      ->check(CLI::IsMember({"centre", "fraction"}));
  // The parser takes this option and the next three with any coefficient and doesn't insist on
  // them with Calculate; rules between options are beyond what is declared here.
  run->add_option("--density", options->density, "Population-density polygon layer, FILE[:LAYER] (with Calculate)");
  run->add_option("--density-field", options->densityField, "Density field of that layer (with Calculate)");
  run->add_option("--high", options->high, "Density at and above which the high coefficient applies");
  run->add_option("--low", options->low, "Density at and below which the low coefficient applies");
  // Values are appended in the order given, and that order becomes the scenarios' row numbers 1, 2
  // and so on. Sorting them would change which one is applied last.
  run->add_option("--scenario", options->scenarios,
                  "Development scenario FILE[:LAYER]=CLASSNAME: all land inside its polygons becomes that class "
                  "(a class name of the set, or a class value); repeatable, applied in order");
  run->add_option("--where", options->where,
                  "OGR SQL attribute filter selecting the analysis features that take part, e.g. "
                  "\"COUNTY = 'Kent'\": one expression, read the same for every format (a GeoPackage's too)");
  run->add_option("--join", options->join,
                  "Join a table to the analysis layer first: TABLE:KEY=FIELD matches the table's KEY to the "
                  "layer's FIELD");
  // The parser asks just that a path is given. That its folder exists is checked in Run, after the
  // layers are opened; the folder isn't created.
  run->add_option("-o,--out", options->out,
                  "Output shapefile PATH.shp (an older one of that name is replaced), or GeoPackage PATH.gpkg: the "
                  "result is its layer named as --layer-name, replacing only a layer of that name; its style is "
                  "stored inside for QGIS")
      ->required();
  run->add_option("--class-table", options->classTable,
                  "Also write PATH.csv: a row per unit and land-cover class with cells in it (unit, class_value, "
                  "class_name, land_area, impervious_area), after the scenarios; or PATH.gpkg:TABLE: the same "
                  "rows as the table TABLE of a GeoPackage (the output's own, or another)")
      ->type_name("PATH.csv|PATH.gpkg:TABLE");
  run->add_flag("--nodata-area", options->noDataArea,
                "Add the field NDHects (NDAcres): the area of no-data cells whose centres lie in the unit");
  run->add_flag("--range", options->isRange,
                "Add ISLoHec, ISHiHec (ISLoAcr, ISHiAcr), pctISLo and pctISHi: the impervious area and share with "
                "every class's Low and with every High coefficient");
  run->add_option("--impervious", options->impervious,
                  "Add MeasISHec (MeasISAcr) and pctMeas: the impervious area that this impervious-surface grid "
                  "(whole percentages 0-100 on the land cover's lattice) measures over the unit's classified cells, "
                  "by the same cell rule, before the scenarios; with --class-table, its column "
                  "measured_impervious_area")
      ->type_name("IMP");
  run->add_option("--layer-name", options->layerName, "Name of the output layer (default: the output's base name)");
  // Bound to the same string as the main parser's --install-dir, so the folder may be named before
  // or after `run` and FindInstallation sees it either way.
  run->add_option("--install-dir", globals.installDir,
                  "Installation folder (its etc/isprops.xml, etc/report_settings, temp and output) instead of the "
                  "one beside the executable (../share/quaro when installed); temp and output are made when "
                  "missing");
  run->add_flag("--yes", options->yes, "Answer OK to the run's questions (a projection mismatch of a scenario)");
  run->add_flag("-q,--quiet", options->quiet, "Only errors and the output's path: no progress marks, no notices");
  // Zero is outside the range, so the default can't be asked for by number; it is had by leaving
  // the option out.
  run->add_option("--threads", options->threads,
                  "Threads of the raster passes (default: one per CPU this process may use)")
      ->type_name("N")
      ->check(CLI::Range(1, 1024));
  run->add_flag("--timings", options->timings, "Print the time each step of the run took, and its share");
  run->add_flag("--keep-temp", options->keepTemp,
                "Leave the run's intermediate data in its temp folder for inspection: the area tables "
                "(areaTemp, dsarea2 ..., areaTab) as dBASE tables, the zone rasters and the overlays; the next run "
                "empties it. An installed quaro works in a folder of its own per run, under $XDG_RUNTIME_DIR/quaro "
                "or the system's temporary folder, and names it");
  // A file named by a file: URI (as the run record names one that is not
  // UTF-8) is read as the file it names, so the record's rerun words run.
  const CLI::Validator fileUri([](std::string& value) {
    // Rewrites the value in place. The empty string returned next tells CLI11 that there is no
    // error; any other text would be shown as one.
    value = PathOfFileNameText(value);
    return std::string();
  }, "");
  // Must stay after the last add_option, since an option added later would miss the rewriting. A
  // new option that takes a file also has to be known to NamesFiles, which goes by the option's
  // name.
  for (CLI::Option* option : run->get_options())
    if (engine::NamesFiles(option->get_name())) option->transform(fileUri);
  run->footer(
      "Exit status: 0 when the output was written, 1 when the run stopped, 2 for a usage error or a refused\n"
      "choice, 130 or 143 when Ctrl-C or SIGTERM stopped the run. The output's files take their place only\n"
      "when the whole run has worked; until then an earlier output of that name is as it was.\n"
      "Layers are named in the run as their file's layer (landcov.tif is the layer landcov).\n\n"
      "Example, on the sample data of the source tree:\n"
      "  quaro run --analysis data/sample/sheds.shp --field SHED_ID --landcover data/sample/landcov.tif \\\n"
      "            --set \"NLCD 2001-2019\" --coefficient Medium \\\n"
      "            --scenario \"data/sample/newdev.shp=Developed Medium Intensity\" --out /tmp/sheds_is.shp");
  // Runs inside the main parser's parse(). The options are held by shared pointer, but `globals`
  // and `status` by reference, so the caller must keep those two alive until parsing ends.
  run->callback([options, run, &globals, &status] {
    // An empty text means that the options fit together. Otherwise the command ends with status 2
    // before any layer is opened or any signal is watched.
    const std::string problem = ValidateRunOptions(*options);
    if (!problem.empty()) {
      std::cerr << "quaro run: " << problem << "\nRun with --help for more information." << std::endl;
      status = kRunUsageError;
      return;
    }
    // The invocation is built here because this is where the parsed subcommand is at hand;
    // RunAnalysis itself sees just the option values.
    status = RunAnalysis(*options, globals, CommandLineInvocation(*run, globals));
  });
}

}  // namespace quaro::cli
