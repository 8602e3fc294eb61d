#pragma once

// Carries out `quaro run`: a headless map of the named files, the
// parameter file written under the installation's run lock, then the run
// driver.

#include "global_options.h"
#include "run_options.h"

namespace quaro::cli {

inline constexpr int kRunWritten = 0;
inline constexpr int kRunStopped = 1;
inline constexpr int kRunUsageError = 2;

int RunAnalysis(const RunOptions& options, const GlobalOptions& globals);

}  // namespace quaro::cli
