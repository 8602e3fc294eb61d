// quaro: the command-line host. Each command lives in a file of its own and
// registers itself here.

#include <CLI/CLI.hpp>

#include <exception>
#include <iostream>
#include <optional>

#include "coefficients_command.h"
#include "ui/console_prompts.h"
#include "errors/error_handling.h"
#include "global_options.h"
#include "run_command.h"
#include "unknown_arguments.h"

namespace {
// These two are for failures caught in main; a command that ran to its end reports through
// `status` instead.
constexpr int kExitUsage = 2;
constexpr int kExitFailure = 1;
}  // namespace

int main(int argc, char** argv) {
  quaro::cli::GlobalOptions globals;
  // Kept as typed, because the search for an unknown argument below needs the words after the
  // parser has failed.
  globals.arguments.assign(argv, argv + argc);
  int status = 0;

  CLI::App app("quaro: impervious-surface estimation from a land-cover grid, on the command line", "quaro");
  app.set_version_flag("--version", std::string("quaro ") + QUARO_VERSION);
  app.require_subcommand(1);
  app.add_option("--install-dir", globals.installDir,
                 "Installation folder holding etc/isprops.xml (default: ../share/quaro beside the executable, or "
                 "../lib/quaro in a build tree)")
      ->type_name("DIR");
  // A list option would go on taking words, so without allow_extra_args(false) the subcommand's
  // name after KEY VALUE would be read as the next KEY. The check applies to index 0, the KEY; an
  // empty VALUE passes.
  app.add_option("--config", globals.config,
                 "Set the GDAL configuration option KEY to VALUE before any data is opened, as GDAL's tools take "
                 "it (e.g. --config GDAL_CACHEMAX 512); repeatable, after the command too")
      ->type_name("KEY VALUE")
      ->allow_extra_args(false)
      ->check(CLI::Validator(
                  [](std::string& key) { return key.empty() ? std::string("the KEY must not be empty") : std::string(); },
                  "")
                  .application_index(0));
  // Before the command's own work, which is done inside parse().
  app.parse_complete_callback([&globals] { quaro::host::gdal::SetConfigOptions(globals.config); });
  app.footer("Example:\n  quaro coefficients list\n  quaro --install-dir /opt/quaro/share/quaro coefficients list\n"
             "  quaro run --analysis sheds.shp --field SHED_ID --landcover landcov.tif --units Meters \\\n"
             "            --set \"NLCD 2001-2019\" --coefficient Medium --out result.shp");

  // The commands keep references to `globals` and `status` and run inside parse(), so both
  // variables must live until it returns.
  quaro::cli::AddCoefficientsCommand(app, globals, status);
  quaro::cli::AddRunCommand(app, globals, status);

  // Reports of unexpected errors reach the terminal; the error log is
  // standard error without an installed dialog.
  quaro::ui::ConsolePrompts reportPrompts;
  quaro::ErrorHandling::Install(nullptr, &reportPrompts);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 also throws ParseError for --help and --version, with the code Success; those skip the
    // search for an unknown argument.
    if (e.get_exit_code() != static_cast<int>(CLI::ExitCodes::Success)) {
      if (const std::optional<std::string> unknown =
              quaro::cli::UnknownArgument(app, {globals.arguments.begin() + 1, globals.arguments.end()})) {
        std::cerr << *unknown << "\nRun with --help for more information." << std::endl;
        return kExitUsage;
      }
    }
    // exit() prints the help or the error and returns CLI11's own code. A missing required option
    // gives 106 there, which becomes 2 here.
    return app.exit(e) == 0 ? 0 : kExitUsage;
  } catch (const std::exception& e) {
    std::cerr << "quaro: " << e.what() << std::endl;
    return kExitFailure;
  }
  return status;
}
