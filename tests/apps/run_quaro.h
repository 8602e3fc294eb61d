#pragma once

#include <string>
#include <vector>

#include "support/child_process.h"

namespace quaro::test {

using ProcessResult = ChildResult;

// Runs the built `quaro` with the arguments, standard input empty, and
// returns its exit status and both output streams.
ProcessResult RunQuaro(const std::vector<std::string>& arguments, const std::string& workingDirectory = {});

}  // namespace quaro::test
