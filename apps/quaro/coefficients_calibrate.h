#pragma once

// `quaro coefficients calibrate`: a new set measured from a land-cover and
// an impervious-surface grid, added to the store and printed as a table.

#include <CLI/CLI.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "coefficients_actions.h"

namespace quaro::cli {

struct CalibrateOptions {
  std::string landCover;
  std::string impervious;
  std::string name;
  std::string within;
  std::string field;
  std::string from;
  std::uint64_t minCells = 100;
  int threads = 0;
  bool quiet = false;
};

// Returns the exit status: 0 when the set was added, 1 otherwise (the
// reason on the error stream; the store is then unchanged), stopStatus()
// when stopRequested() said stop during the pass.
struct StopCheck {
  std::function<bool()> stopRequested;
  std::function<int()> stopStatus;
};
int CalibrateSet(const std::filesystem::path& store, const CalibrateOptions& options, ConsoleStreams io,
                 const StopCheck& stop = {});

// Runs a change on the store it goes to, returning its exit status (or 1,
// the reason told, when there is no such store).
using InStore = std::function<int(const std::function<int(const std::filesystem::path&)>& change)>;

// Adds the subcommand to `coefficients`; its change goes through inStore.
void AddCalibrateCommand(CLI::App& coefficients, InStore inStore, int& status);

}  // namespace quaro::cli
