#include "engine/output_clash.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace quaro::engine {

namespace fs = std::filesystem;

namespace {

fs::path Resolved(const std::string& path) {
  std::error_code error;
  fs::path resolved = fs::weakly_canonical(fs::absolute(path, error), error);
  return error ? fs::path(path).lexically_normal() : resolved;
}

// Two names of one file: the same resolved path, or the same file on disk
// (a hard link, a folder reached by another mount).
bool SameFile(const std::string& a, const std::string& b) {
  if (Resolved(a) == Resolved(b)) return true;
  struct stat first {};
  struct stat second {};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

}  // namespace

std::optional<std::string> OutputClash(const std::vector<std::string>& outputFiles,
                                       const std::vector<RunInput>& inputs) {
  for (const RunInput& input : inputs) {
    for (const std::string& read : input.files) {
      for (const std::string& written : outputFiles) {
        if (!SameFile(written, read)) continue;
        return "The output would overwrite " + read + ", a file of the " + input.role + " (" + input.layerName +
               ") that this run reads.\rChoose another output name or folder.";
      }
    }
  }
  return std::nullopt;
}

}  // namespace quaro::engine
