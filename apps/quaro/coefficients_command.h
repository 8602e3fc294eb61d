#pragma once

// The `quaro coefficients` subcommand, registered on the command line's parser.

#include <CLI/CLI.hpp>

#include "global_options.h"

namespace quaro::cli {

// `quaro coefficients [--store FILE] list | show | export | import | merge | calibrate`.
// The chosen action runs from the parser's callback and leaves its exit
// status in `status`.
void AddCoefficientsCommand(CLI::App& app, const GlobalOptions& globals, int& status);

}  // namespace quaro::cli
