#pragma once

// A run's output into a GeoPackage, in place: one SQLite transaction holds
// the result layer's replacement, its rows and its style (and a table
// beside it, the class table), and commits them together. A run that
// fails or is cancelled rolls it back, so that the old result layer and
// every other layer are as they were; a GeoPackage the run made goes
// again.

#include <memory>
#include <string>

#include "host/workspace.h"

namespace quaro::host::gdal {

// True for a path ending in ".gpkg", in any case.
bool IsGeoPackagePath(const std::string& path);

// Opens (or makes) the GeoPackage and starts the transaction. Raises
// quaro::Error naming the file when it can't be written.
std::unique_ptr<IOutputContainer> OpenGeoPackageOutput(const std::string& path);

}  // namespace quaro::host::gdal
