#pragma once

// Where the class table goes, as the user names it ("PATH.csv" or
// "PATH.gpkg:TABLE"), and whether it can be written there, checked before
// a run touches anything.

#include <optional>
#include <string>
#include <vector>

#include "engine/output_clash.h"

namespace quaro::engine {

struct ClassTableTarget {
  std::string path;   // the CSV file or the GeoPackage
  std::string table;  // in the GeoPackage; empty for a CSV file
  bool InGeoPackage() const { return !table.empty(); }
};

// The lock file beside the target that a run writing it holds: hidden, and
// the same for every run of that file (and table).
std::string ClassTableLockPath(const ClassTableTarget& target);

// "PATH.gpkg:TABLE" split at its last ":" (PATH ending in ".gpkg", any
// case; TABLE not empty); anything else is a file name as it stands.
ClassTableTarget ParseClassTableTarget(const std::string& target);

// True for a "PATH.csv" or a "PATH.gpkg:TABLE".
bool IsClassTableForm(const std::string& target);

// The message that refuses the target, or nullopt when it will do: a
// ".csv" file in an existing folder the run may write in, on the output
// folder's file system (it is put in place with the rest of the result),
// or a table of a GeoPackage in an existing folder the run may write in,
// not named as a GeoPackage names its own tables.
std::optional<std::string> ClassTableProblem(const std::string& target, const std::string& outputFolder);

// For a table of a GeoPackage: the message refusing it when it would
// replace the result layer (outputContainer: the output GeoPackage, empty
// for a shapefile) or a layer an input is read from; nullopt otherwise.
std::optional<std::string> ClassTableClash(const std::string& target, const std::string& outputContainer,
                                           const std::string& layerName, const std::vector<RunInput>& inputs);

}  // namespace quaro::engine
