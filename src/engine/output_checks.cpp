/*
 * Answers, before a run, whether its output can be written where and as the user asked. Each check
 * returns the message to show, or nullopt when it finds no obstacle, and the first problem met
 * ends the check. The place check tests for a folder, then name lengths, then write permission on
 * files that would be replaced; the key field check compares names only and doesn't touch the
 * disk.
 */
#include "engine/output_checks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>

#include "engine/class_table_target.h"
#include "engine/result_names.h"
#include "util/same_text.h"

namespace quaro::engine {

namespace fs = std::filesystem;

namespace {

// pathconf gives -1 when it fails, for instance on a missing folder, or when there is no fixed
// limit; NAME_MAX stands in then.
std::size_t LongestName(const fs::path& folder) {
  const long longest = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  return longest > 0 ? static_cast<std::size_t>(longest) : NAME_MAX;
}

// The length is counted in bytes, and a name exactly at the limit passes: with a limit of 255, 255
// bytes are accepted and 256 refused.
std::optional<std::string> TooLong(const fs::path& folder, const std::string& name) {
  const std::size_t longest = LongestName(folder);
  if (name.size() <= longest) return std::nullopt;
  return "The output's name is too long: the result's file " + name + " would have " + std::to_string(name.size()) +
         " characters, and the file system of " + folder.string() + " takes at most " + std::to_string(longest) +
         ".\rChoose a shorter output or layer name.";
}

// A file the run would replace but may not write: the rename would replace
// it as easily as any other, since the folder's permission decides that.
std::optional<std::string> ReadOnly(const fs::path& file) {
  // A file that doesn't exist yet, or that isn't a regular file, is no obstacle here.
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  // AT_EACCESS tests with the effective user and group, the ones that opening the file would go
  // by.
  if (::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) == 0) return std::nullopt;
  return "Permission denied (cannot write '" + file.string() + "': " + std::strerror(errno) +
         "): the run would replace this file of an earlier result.\rMake it writable, or choose another output.";
}

}  // namespace

std::optional<std::string> OutputPlaceProblem(const OutputPlace& place) {
  const fs::path folder(place.folder);
  const fs::path output = folder / place.fileName;
  struct stat info {};
  if (::stat(output.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    return "The output " + output.string() + " is a folder.\rName a shapefile (.shp) or a GeoPackage (.gpkg).";
  }
  // Lengths are tested on the names this run writes, permissions further down on the names an
  // earlier result may have left.
  for (const std::string& name : WrittenFileNames(place.fileName, place.layerName)) {
    if (auto problem = TooLong(folder, name)) return problem;
  }
  const std::vector<std::string> names = ResultFileNames(place.fileName, place.layerName);
  std::vector<fs::path> replaced;
  for (const std::string& name : names) replaced.push_back(folder / name);
  // The GeoPackage itself is written in, so it must be writable as well as the files beside it.
  if (IsGeoPackageName(place.fileName)) replaced.push_back(output);
  if (!place.classTable.empty()) {
    const ClassTableTarget target = ParseClassTableTarget(place.classTable);
    // Made absolute so that a bare file name has a parent folder whose name limit can be asked
    // for.
    const fs::path file = fs::absolute(target.path);
    // Inside a GeoPackage the class table is no file of its own, so no file name length is tested;
    // the GeoPackage must still be writable.
    if (!target.InGeoPackage()) {
      if (auto problem = TooLong(file.parent_path(), file.filename().string())) return problem;
    }
    replaced.push_back(file);
  }
  for (const fs::path& file : replaced) {
    if (auto problem = ReadOnly(file)) return problem;
  }
  return std::nullopt;
}

// The colon is refused for shapefiles only, "fid" and "geom" for GeoPackages only, and the
// result's own field names for both. Case is ignored, so "FID" is refused in a GeoPackage just as
// "fid" is.
std::optional<std::string> OutputKeyFieldProblem(const std::string& keyField, bool geoPackage,
                                                 const std::vector<host::FieldDef>& resultFields) {
  const std::string named = "The unit field '" + keyField + "'";
  if (!geoPackage && keyField.find(':') != std::string::npos) {
    return named + " can't be a field of the output shapefile: a shapefile's field names can't hold ':'.\r"
                   "Write the result to a GeoPackage (.gpkg), or choose a field of another name.";
  }
  if (geoPackage && (SameTextIgnoringCase(keyField, "fid") || SameTextIgnoringCase(keyField, "geom"))) {
    return named + " can't be a field of the output layer: its feature ids and its shapes take the columns fid "
                   "and geom.\rWrite the result to a shapefile (.shp), or choose a field of another name.";
  }
  for (const host::FieldDef& field : resultFields) {
    if (SameTextIgnoringCase(keyField, field.name)) {
      return named + " has the name of a field the result adds (" + field.name +
             ").\rChoose a field of another name.";
    }
  }
  return std::nullopt;
}

}  // namespace quaro::engine
