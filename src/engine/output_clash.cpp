/*
 * Compares what a run would write with what it reads and returns a refusal for the first match.
 * Files are matched by resolved path, then by identity on disk. For a GeoPackage, sharing the file
 * is allowed and the layer names decide, since one file can hold both an input and the result.
 */
#include "engine/output_clash.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "engine/result_names.h"
#include "util/same_text.h"

namespace quaro::engine {

namespace fs = std::filesystem;

namespace {

// weakly_canonical resolves the part of the path that exists and tidies the rest, so an output not
// yet written can be compared too. If resolving fails, the path is only tidied as text.
fs::path Resolved(const std::string& path) {
  std::error_code error;
  fs::path resolved = fs::weakly_canonical(fs::absolute(path, error), error);
  return error ? fs::path(path).lexically_normal() : resolved;
}

}  // namespace

bool SameFile(const std::string& a, const std::string& b) {
  if (Resolved(a) == Resolved(b)) return true;
  // Both files must exist for this test. Inode numbers are unique only within one device, so the
  // device has to match as well.
  struct stat first {};
  struct stat second {};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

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

std::optional<std::string> ContainerLayerClash(const std::string& container, const std::string& layerName,
                                               const std::vector<RunInput>& inputs) {
  // Tested before the inputs, since a reserved name is refused whatever the run reads.
  if (std::optional<std::string> reserved = GeoPackageTableNameProblem(layerName))
    return "The layer name '" + layerName + "' " + *reserved + ".\rChoose another layer name.";
  for (const RunInput& input : inputs) {
    for (const std::string& read : input.files) {
      if (!SameFile(container, read)) continue;
      // An input with a known layer name clashes only with that layer: reading "roads" allows
      // writing "result" but not "Roads". With no name known, any layer of the file could be the
      // one read, so the output is refused.
      if (!input.dataset.empty() && !SameTextIgnoringCase(input.dataset, layerName)) continue;
      return "The output layer " + layerName + " would replace the layer " +
             (input.dataset.empty() ? input.layerName : input.dataset) + " of " + container + ", the " + input.role +
             " (" + input.layerName + ") that this run reads.\rChoose another layer name or output.";
    }
  }
  return std::nullopt;
}

}  // namespace quaro::engine
