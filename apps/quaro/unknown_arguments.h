#pragma once

// The first word of a command line that no command takes: an option that
// neither its command nor the commands above it know, or a word where a
// command is wanted that names none. CLI11 would report a missing required
// option first, which sends the user after the wrong thing.

#include <CLI/CLI.hpp>

#include <optional>
#include <string>
#include <vector>

namespace quaro::cli {

// "quaro run: unknown option '--frob'", "quaro: unknown command 'frob'
// (commands: coefficients, run)"; nothing when every word is known.
// arguments: the command line without the program's name.
std::optional<std::string> UnknownArgument(const CLI::App& app, const std::vector<std::string>& arguments);

}  // namespace quaro::cli
