#pragma once

// Whether the files of a shapefile agree on its records, from their headers
// and lengths alone. GDAL reads a .dbf whose header under-counts its
// records as a shorter layer, and a file cut short as one whose later
// records have no attributes or no shape; these checks tell it first.

#include <filesystem>

namespace quaro::host::gdal {

// base: the shapefile's path without its extension. Compares the .shx
// (its header and its length: (size - 100) / 8 records), the .shp (the
// records the .shx places in it, each after the one before it, none in
// another's bytes) and the .dbf (its header's record count and its
// length). Raises quaro::Error naming the file and the first record
// missing, cut short or misplaced. Files that are not there are left to
// GDAL. Reads the .shx once, 32 KiB at a time, and the .shp's header only.
void CheckShapefileRecords(const std::filesystem::path& base);

// A dBASE table alone: its length against its header.
void CheckDbaseRecords(const std::filesystem::path& dbf);

}  // namespace quaro::host::gdal
