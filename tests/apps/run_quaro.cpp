/*
 * Puts the built program's path ahead of the caller's arguments and starts it through RunChild.
 */
#include "run_quaro.h"

#include "support/fixtures.h"

namespace quaro::test {

ProcessResult RunQuaro(const std::vector<std::string>& arguments, const std::string& workingDirectory) {
  std::vector<std::string> argv{(BinDir() / "quaro").string()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  // The empty list is the environment; tests that set one call RunChild themselves.
  return RunChild(std::move(argv), {}, workingDirectory);
}

}  // namespace quaro::test
