#pragma once

// An output must never name a file the run reads: writing it would destroy
// the input, and with it the run.

#include <optional>
#include <string>
#include <vector>

namespace quaro::engine {

// One input of a run: its role as the user knows it ("Analysis Layer"),
// its layer name and the files it is read from.
struct RunInput {
  std::string role;
  std::string layerName;
  std::vector<std::string> files;
};

// The message refusing the output when one of the files it would write
// (compared by resolved path, or as the same file on disk) is a file of an
// input; nullopt when there is no such file.
std::optional<std::string> OutputClash(const std::vector<std::string>& outputFiles,
                                       const std::vector<RunInput>& inputs);

}  // namespace quaro::engine
