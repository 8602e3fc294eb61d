/*
 * Reads the class table target as the user typed it and decides whether the run may write there.
 * ParseClassTableTarget splits the text, and the other functions build on its result: one tests
 * the form alone, one looks at the disk, one compares the target with the run's output and inputs,
 * and one names the lock file. The checks return a message for the user, or nothing when they find
 * no problem.
 */
#include "engine/class_table_target.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "engine/result_names.h"
#include "util/same_text.h"

namespace quaro::engine {

namespace fs = std::filesystem;

namespace {

// A GeoPackage is an SQLite database: its first 16 bytes say so.
bool IsSqliteFile(const fs::path& file) {
  // A file shorter than 16 bytes fails on the count read. The length is given for the expected
  // text because its last byte is a NUL, which would otherwise be cut off.
  std::ifstream in(file, std::ios::binary);
  char header[16] = {};
  in.read(header, sizeof header);
  return in.gcount() == sizeof header && std::string(header, sizeof header) == std::string("SQLite format 3\0", 16);
}

std::optional<std::string> TableNameProblem(const std::string& table) {
  const std::string named = "The class table name '" + table + "'";
  if (std::optional<std::string> reserved = GeoPackageTableNameProblem(table)) return named + " " + *reserved + ".";
  // Taken as unsigned char, so that the bytes of UTF-8 letters aren't negative and mistaken for
  // control characters.
  if (std::any_of(table.begin(), table.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; })) {
    return named + " holds a control character.";
  }
  return std::nullopt;
}

}  // namespace

// Splits at the last colon, and only when a GeoPackage name stands before it and some text after
// it: "out/a.gpkg:cover" gives "out/a.gpkg" and "cover", while "out/a.gpkg:" stays whole with an
// empty table.
ClassTableTarget ParseClassTableTarget(const std::string& target) {
  const auto colon = target.rfind(':');
  if (colon != std::string::npos && colon + 1 < target.size() && IsGeoPackageName(target.substr(0, colon))) {
    return {target.substr(0, colon), target.substr(colon + 1)};
  }
  return {target, ""};
}

std::string ClassTableLockPath(const ClassTableTarget& target) {
  const fs::path file = fs::absolute(target.path);
  // The table is part of the key, so the lock is for one table and not for the whole GeoPackage.
  const std::string key = file.filename().string() + (target.InGeoPackage() ? ":" + target.table : std::string());
  return (file.parent_path() / (HiddenName(key) + ".lock")).string();
}

bool IsClassTableForm(const std::string& target) {
  const ClassTableTarget parsed = ParseClassTableTarget(target);
  if (parsed.InGeoPackage()) return true;
  // A bare ".csv" has no name before the ending and is refused.
  return parsed.path.size() > 4 && parsed.path.compare(parsed.path.size() - 4, 4, ".csv") == 0;
}

// Returns the first problem found. The folder is checked before the file, as its device number is
// needed at the end.
std::optional<std::string> ClassTableProblem(const std::string& target, const std::string& outputFolder) {
  const ClassTableTarget parsed = ParseClassTableTarget(target);
  const std::string named = "The class table '" + target + "'";
  const fs::path file = fs::absolute(parsed.path);
  if (parsed.InGeoPackage()) {
    if (auto problem = TableNameProblem(parsed.table)) return *problem;
  } else if (file.extension() != ".csv") {
    return named + " must be a file ending in .csv or a GeoPackage table as PATH.gpkg:TABLE.";
  }
  const fs::path folder = file.parent_path();
  struct stat folderInfo {};
  if (::stat(folder.c_str(), &folderInfo) != 0 || !S_ISDIR(folderInfo.st_mode)) {
    return named + " can't be written: its folder " + folder.string() + " doesn't exist.";
  }
  // SQLite writes its journal beside the GeoPackage.
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    return named + " can't be written: its folder " + folder.string() + " is not writable.";
  }
  struct stat fileInfo {};
  const bool exists = ::stat(file.c_str(), &fileInfo) == 0;
  if (exists && !S_ISREG(fileInfo.st_mode)) return named + " can't be written: it is not a plain file.";
  if (parsed.InGeoPackage()) {
    // A GeoPackage that doesn't exist yet passes; an existing file, even an empty one, must carry
    // the SQLite header.
    if (exists && !IsSqliteFile(file)) return named + " can't be written: " + file.string() + " is not a GeoPackage.";
    return std::nullopt;  // written in place by its own transaction
  }
  struct stat outputInfo {};
  // Files can be renamed into place only within one file system, so the device numbers must match.
  // The test is skipped when the output folder can't be looked up.
  if (::stat(outputFolder.c_str(), &outputInfo) == 0 && outputInfo.st_dev != folderInfo.st_dev) {
    return named + " must be on the file system of the output folder " + outputFolder +
           ", with which it is put in place.";
  }
  return std::nullopt;
}

// A CSV target never clashes here. Names are compared without regard to case, as SQLite does with
// table names: "a.gpkg:Roads" clashes with a layer "roads" of the same file.
std::optional<std::string> ClassTableClash(const std::string& target, const std::string& outputContainer,
                                           const std::string& layerName, const std::vector<RunInput>& inputs) {
  const ClassTableTarget parsed = ParseClassTableTarget(target);
  if (!parsed.InGeoPackage()) return std::nullopt;
  const std::string path = fs::absolute(parsed.path).string();
  if (!outputContainer.empty() && SameFile(path, outputContainer) && SameTextIgnoringCase(parsed.table, layerName)) {
    return "The class table " + parsed.table + " would replace the result layer " + layerName + " of " + path +
           ".\rChoose another table name.";
  }
  for (const RunInput& input : inputs) {
    for (const std::string& read : input.files) {
      if (!SameFile(path, read)) continue;
      // An input that names no dataset might be any table of the file, so it counts as a clash
      // whatever the table is called.
      if (!input.dataset.empty() && !SameTextIgnoringCase(input.dataset, parsed.table)) continue;
      return "The class table " + parsed.table + " would replace the layer " +
             (input.dataset.empty() ? input.layerName : input.dataset) + " of " + path + ", the " + input.role + " (" +
             input.layerName + ") that this run reads.\rChoose another table name.";
    }
  }
  return std::nullopt;
}

}  // namespace quaro::engine
