#pragma once

// Runs a built program to its end, as a user would from a shell: standard
// input from /dev/null, standard output and error caught.

#include <string>
#include <vector>

namespace quaro::test {

struct ChildResult {
  int exitCode = -1;  // -1 when the program did not exit normally
  std::string out;
  std::string err;
};

// argv[0] is the program's path. environment: "NAME=value" entries; the
// test's own environment when empty. workingDirectory: the test's own when
// empty.
ChildResult RunChild(std::vector<std::string> argv, std::vector<std::string> environment = {},
                     const std::string& workingDirectory = {});

}  // namespace quaro::test
