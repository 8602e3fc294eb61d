#pragma once

// Carries out `quaro run`: a headless map of the named files, the
// parameter file written under the installation's run lock, then the run
// driver.

#include "engine/run_record.h"
#include "global_options.h"
#include "run_options.h"

namespace quaro::cli {

inline constexpr int kRunWritten = 0;
inline constexpr int kRunStopped = 1;
inline constexpr int kRunUsageError = 2;

// The invocation goes to the run record.
int RunAnalysis(const RunOptions& options, const GlobalOptions& globals, engine::RunInvocation invocation);

}  // namespace quaro::cli
