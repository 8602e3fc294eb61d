#pragma once

// The options that every `quaro` command shares, and the installation folder they name.

#include <filesystem>
#include <string>
#include <vector>

namespace quaro::cli {

// Options that every command shares.
struct GlobalOptions {
  std::string installDir;  // empty: the installation beside the executable
  std::vector<std::string> arguments;  // the command line as given, argv[0] first
};

// The installation folder: --install-dir, or <folder of the executable>/../lib/quaro.
std::filesystem::path InstallationFolder(const GlobalOptions& options);

}  // namespace quaro::cli
