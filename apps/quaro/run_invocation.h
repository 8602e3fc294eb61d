#pragma once

// What `quaro run` tells the run record: its command line as given, the
// options as parsed, and the arguments that reproduce the result.

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

#include "engine/run_record.h"
#include "global_options.h"

namespace quaro::cli {

// Every option of the run command as parsed, in the order it declares
// them (so an option added to the command is recorded without more ado).
std::vector<engine::RecordOption> ParsedOptions(const CLI::App& run);

// "run" and the given options, the inputs' files made absolute; the output
// as it was given. A private installation is named absolutely; a shared one
// is left for the rerun to find as this run did, since --install-dir would
// make it a private one (written in place, without the user's own store).
std::vector<std::string> RerunArguments(const std::vector<engine::RecordOption>& options,
                                        const Installation& installation);

engine::RunInvocation CommandLineInvocation(const CLI::App& run, const GlobalOptions& globals);

}  // namespace quaro::cli
