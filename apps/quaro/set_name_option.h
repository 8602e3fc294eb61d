#pragma once

// The --name of a new coefficient set, as import and calibrate take it.

#include <CLI/CLI.hpp>

#include <string>

namespace quaro::cli {

// Refuses an empty name. Unnamed, so that the help shows "--name NAME"
// (a named check would add its own name after the type's).
inline CLI::Validator NonEmptySetName() {
  return CLI::Validator(
      [](std::string& name) { return name.empty() ? std::string("must not be empty") : std::string(); }, "");
}

}  // namespace quaro::cli
