/*
 * Declares the `coefficients` command and its subcommands, and connects each to the action that
 * does the work. The parser fills one shared options object, then the callback of the chosen
 * subcommand picks the store and puts the exit status in `status`. Commands that only read take
 * their path from StoreOf; import, merge and calibrate go through ChangeStore, since the default
 * store for a change may be a different file.
 */
#include "coefficients_command.h"

#include <functional>
#include <iostream>
#include <memory>

#include "coefficients/store_location.h"
#include "coefficients_actions.h"
#include "coefficients_calibrate.h"
#include "set_name_option.h"
#include "util/error.h"

namespace quaro::cli {
namespace {

// Shared by the subcommands, which is possible because exactly one runs per call: export and
// import both fill file, for instance. setName is a set to look up, name the one an import
// creates.
struct CoefficientsOptions {
  std::string store;
  std::string name;
  std::string file;
  std::string setName;
  bool overwrite = false;
};

std::filesystem::path StoreOf(const CoefficientsOptions& options, const GlobalOptions& globals) {
  if (!options.store.empty()) return options.store;
  return coefficients::StoreLocation(FindInstallation(globals)).ReadPath();
}

// The store a change goes to: an installed store is changed in the user's
// own copy, which the first change makes. 1 when there is no such place.
int ChangeStore(const CoefficientsOptions& options, const GlobalOptions& globals, ConsoleStreams io,
                const std::function<int(const std::filesystem::path&)>& change) {
  // A store given with --store is changed in place: no installation is looked for and no copy is
  // made.
  if (!options.store.empty()) return change(options.store);
  std::filesystem::path store;
  // Covers only the choice of the path. The change runs after the try block, so an Error it throws
  // isn't reported here but passes on to the caller.
  try {
    store = coefficients::StoreLocation(FindInstallation(globals)).PathForChange();
  } catch (const Error& error) {
    io.err << "quaro coefficients: " << error.description() << std::endl;
    return 1;
  }
  return change(store);
}

}  // namespace

// The callbacks run while the command line is parsed, after this function has returned. They hold
// globals and status by reference, so both must outlive the parsing.
void AddCoefficientsCommand(CLI::App& app, const GlobalOptions& globals, int& status) {
  auto options = std::make_shared<CoefficientsOptions>();
  // Holds references, so the copies in the callbacks still write to the same two streams.
  ConsoleStreams io{std::cout, std::cerr};

  CLI::App* command = app.add_subcommand("coefficients", "List, show, export, import, merge and calibrate coefficient sets");
  command->require_subcommand(1);
  // Set before the subcommands are added, because they inherit it: in `quaro coefficients list
  // --store my_sets.xml` the option then falls through from `list` to this command.
  command->fallthrough();
  command->add_option("--store", options->store,
                      "Coefficient store to work on (default: etc/isprops.xml of the installation folder; for an "
                      "installed quaro your own copy, $XDG_DATA_HOME/quaro/isprops.xml or "
                      "~/.local/share/quaro/isprops.xml, which the first import or merge makes)")
      ->type_name("FILE");
  command->footer(
      "Exit status: 0 when the command was done, 1 when it failed, 2 for a usage error or a set the store doesn't\n"
      "have (as quaro run --set).\n\n"
      "Examples:\n"
      "  quaro coefficients list\n"
      "  quaro coefficients --store my_sets.xml import nlcd.csv --name \"NLCD local\"");

  CLI::App* list = command->add_subcommand("list", "Print each set's name and class count, tab-separated, one a line");
  list->footer("Example:\n  quaro coefficients list");
  list->callback([=, &globals, &status] { status = ListSets(StoreOf(*options, globals), io); });

  CLI::App* show = command->add_subcommand("show", "Print the classes of a set as a table");
  show->add_option("NAME", options->setName, "Name of the set (exact, case-sensitive)")->required();
  show->footer("Example:\n  quaro coefficients show \"NLCD 2001-2019\"");
  show->callback([=, &globals, &status] { status = ShowSet(StoreOf(*options, globals), options->setName, io); });

  CLI::App* exportCommand =
      command->add_subcommand("export", "Write a set to a text file 'Value,ClassName,High,Medium,Low'");
  // Positional arguments are filled in the order they are added, so NAME has to come before FILE.
  exportCommand->add_option("NAME", options->setName, "Name of the set (exact, case-sensitive)")->required();
  exportCommand->add_option("FILE", options->file, "Text file to write")->required();
  exportCommand->add_flag("--overwrite", options->overwrite, "Replace FILE when it exists");
  exportCommand->footer("Example:\n  quaro coefficients export \"NLCD 2001-2019\" nlcd.csv");
  // FILE has no existence check in the parser, since it is normally new; ExportSet decides what
  // happens when it exists.
  exportCommand->callback([=, &globals, &status] {
    status = ExportSet(StoreOf(*options, globals), options->setName, options->file, options->overwrite, io);
  });

  CLI::App* importCommand =
      command->add_subcommand("import", "Read a text file 'Value,ClassName,High,Medium,Low' into a new set");
  // A missing file is refused during parsing, before ChangeStore could make the user's copy of the
  // store for nothing.
  importCommand->add_option("FILE", options->file, "Text file to read")->required()->check(CLI::ExistingFile);
  importCommand->add_option("--name", options->name, "Name of the new set; must not be in use")
      ->required()
      ->type_name("NAME")
      ->check(NonEmptySetName());
  importCommand->footer("Example:\n  quaro coefficients import nlcd.csv --name \"NLCD local\"");
  importCommand->callback([=, &globals, &status] {
    // The inner lambda may capture by reference, as ChangeStore calls it before it returns.
    status = ChangeStore(*options, globals, io, [&](const std::filesystem::path& store) {
      return ImportSet(store, options->file, options->name, io);
    });
  });

  CLI::App* merge = command->add_subcommand(
      "merge", "Append every set of another coefficient store; names in use get a '2' appended");
  merge->add_option("FILE", options->file, "Coefficient store file to merge")->required()->check(CLI::ExistingFile);
  merge->footer("Example:\n  quaro coefficients merge colleague_isprops.xml");
  merge->callback([=, &globals, &status] {
    status = ChangeStore(*options, globals, io,
                         [&](const std::filesystem::path& store) { return MergeSets(store, options->file, io); });
  });

  // A calibrated set is a change: an installed store takes it in the user's copy.
  AddCalibrateCommand(
      *command,
      [=, &globals](const std::function<int(const std::filesystem::path&)>& change) {
        // Binds the shared options and the streams, so calibrate follows --store without knowing
        // about CoefficientsOptions.
        return ChangeStore(*options, globals, io, change);
      },
      status);
}

}  // namespace quaro::cli
