#include "run_quaro.h"

#include "support/fixtures.h"

namespace quaro::test {

ProcessResult RunQuaro(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv{(BinDir() / "quaro").string()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return RunChild(std::move(argv));
}

}  // namespace quaro::test
