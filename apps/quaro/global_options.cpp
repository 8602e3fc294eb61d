#include "global_options.h"

#include <system_error>

namespace quaro::cli {

std::filesystem::path InstallationFolder(const GlobalOptions& options) {
  if (!options.installDir.empty()) return options.installDir;
  std::error_code error;
  std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::filesystem::path("..") / "lib" / "quaro";
  return (executable.parent_path() / ".." / "lib" / "quaro").lexically_normal();
}

}  // namespace quaro::cli
