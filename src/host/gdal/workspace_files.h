#pragma once

// The files that make up the datasets of a folder: which files a
// shapefile or a dBASE table has beside it, which files and folders are
// rasters, and deleting them all.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "host/workspace.h"

namespace quaro::host::gdal {

// The name without the extension, when it ends with it (any case).
std::string DatasetBaseName(const std::string& name, const std::string& extension);

// True when a .shp, .shx or .dbf of that base name is in the folder.
bool ShapefileExists(const std::filesystem::path& folder, const std::string& base);

// Shapefiles (feature classes), .dbf files without a .shp (tables), and
// rasters (raster files, and GRID folders), by name.
std::vector<DatasetName> ListDatasets(const std::filesystem::path& folder);

// Removes the base name's .shp .shx .dbf .prj .cpg .qix .sbn .sbx .qml
// .shp.xml files; returns how many it removed.
std::size_t DeleteShapefileFiles(const std::filesystem::path& folder, const std::string& base);

// The raster of that name: the name itself (a file, or a GRID folder), or
// the name with a raster extension; empty when there is none.
std::filesystem::path FindRasterPath(const std::filesystem::path& folder, const std::string& name);

// Deletes a raster through its GDAL driver (all its sidecars), then any
// leftover .aux.xml and, for a GRID, its folder. Raises when there is none.
void DeleteRasterFiles(const std::filesystem::path& folder, const std::string& name);

}  // namespace quaro::host::gdal
