#pragma once

// The names a shapefile's dBASE table keeps: at most 10 characters. A
// longer name is stored as its first 8 characters, "_" and k, where k
// counts (from 0) the table's fields, in order, whose names share the same
// first 10 characters. Other characters ("-" in "area-21") stay as given.

#include <string>
#include <vector>

namespace quaro::host::gdal {

inline constexpr std::size_t kShapefileFieldNameLength = 10;

// The stored name of `name` when the table already holds `earlierNames`
// (their names as given, in order).
std::string ShapefileFieldName(const std::string& name, const std::vector<std::string>& earlierNames);

// The name an overlay field takes when the input already has one of that
// name: "_1" added (after the first 8 characters when the whole would pass
// 10), then "_2", ... until it is free. Compared without regard to case, as
// dBASE does.
std::string ClashFreeFieldName(const std::string& name, const std::vector<std::string>& takenNames);

}  // namespace quaro::host::gdal
