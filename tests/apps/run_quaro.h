#pragma once

#include <string>
#include <vector>

namespace quaro::test {

struct ProcessResult {
  int exitCode = -1;  // -1 when the process did not exit normally
  std::string out;
  std::string err;
};

// Runs the built `quaro` with the arguments, standard input empty, and
// returns its exit status and both output streams.
ProcessResult RunQuaro(const std::vector<std::string>& arguments);

}  // namespace quaro::test
