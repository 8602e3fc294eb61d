#include "engine/class_table_target.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace quaro::engine {

namespace fs = std::filesystem;

std::optional<std::string> ClassTableProblem(const std::string& path, const std::string& outputFolder) {
  const std::string named = "The class table '" + path + "'";
  const fs::path file = fs::absolute(path);
  if (file.extension() != ".csv") return named + " must be a file ending in .csv.";
  const fs::path folder = file.parent_path();
  struct stat folderInfo {};
  if (::stat(folder.c_str(), &folderInfo) != 0 || !S_ISDIR(folderInfo.st_mode)) {
    return named + " can't be written: its folder " + folder.string() + " doesn't exist.";
  }
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    return named + " can't be written: its folder " + folder.string() + " is not writable.";
  }
  struct stat fileInfo {};
  if (::stat(file.c_str(), &fileInfo) == 0 && !S_ISREG(fileInfo.st_mode)) {
    return named + " can't be written: it is not a plain file.";
  }
  struct stat outputInfo {};
  if (::stat(outputFolder.c_str(), &outputInfo) == 0 && outputInfo.st_dev != folderInfo.st_dev) {
    return named + " must be on the file system of the output folder " + outputFolder +
           ", with which it is put in place.";
  }
  return std::nullopt;
}

}  // namespace quaro::engine
