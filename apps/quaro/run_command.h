#pragma once

// The `quaro run` subcommand: its options and help, registered on the command line's parser.

#include <CLI/CLI.hpp>

#include "global_options.h"

namespace quaro::cli {

// `quaro run`: the analysis of a land-cover grid over analysis units, from
// files, through the same run driver as the analysis dialog. Leaves the
// exit status in `status`: 0 output written, 1 run stopped, 2 usage error.
void AddRunCommand(CLI::App& app, GlobalOptions& globals, int& status);

}  // namespace quaro::cli
