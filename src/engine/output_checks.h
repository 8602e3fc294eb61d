#pragma once

// What the output's place and names must allow, checked before a run
// touches anything, so that a run never fails at its end on something it
// could have told at its start: an output that is a folder, names the file
// system can't hold, an earlier result that is read-only, and a key field
// the output's format refuses.

#include <optional>
#include <string>
#include <vector>

#include "host/table.h"

namespace quaro::engine {

struct OutputPlace {
  std::string folder;
  std::string fileName;  // with ".shp", or ".gpkg"
  std::string layerName;
  std::string classTable;  // as the user names it; empty: none
};

// The refusal of the output's place, or nothing: --out naming a folder, a
// file of the result whose name would pass what the file system holds, an
// earlier result's file (or the GeoPackage, or the class table) that the
// run would replace but may not write ("Permission denied", as the store
// refuses a read-only store).
std::optional<std::string> OutputPlaceProblem(const OutputPlace& place);

// The refusal of the unit field's name in the output, or nothing: a name a
// shapefile can't hold (":"), a GeoPackage layer's own columns ("fid",
// "geom"), or the name of a field the result adds.
std::optional<std::string> OutputKeyFieldProblem(const std::string& keyField, bool geoPackage,
                                                 const std::vector<host::FieldDef>& resultFields);

}  // namespace quaro::engine
