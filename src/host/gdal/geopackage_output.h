#pragma once

// A run's output into a GeoPackage: one SQLite transaction holds the new
// result layer, its rows and its style (and a table beside it, the class
// table), each under a staged name of its own, so that committing it
// changes no table that was there. A run that fails or is cancelled rolls
// it back, the file then byte for byte as it was; a GeoPackage the run
// made goes again. The committed tables are put in place afterwards, by
// renaming each over the one it replaces in a transaction of its own.

#include <memory>
#include <string>
#include <vector>

#include "host/workspace.h"

namespace quaro::host::gdal {

// True for a path ending in ".gpkg", in any case.
bool IsGeoPackagePath(const std::string& path);

// Opens (or makes) the GeoPackage and starts the transaction. Raises
// quaro::Error naming the file when it can't be written.
std::unique_ptr<IOutputContainer> OpenGeoPackageOutput(const std::string& path);

// As IWorkspaceFactory::PutStagedTablesInPlace and DropStagedTables; a file
// that is no longer there has nothing to put in place or drop.
void PutGeoPackageTablesInPlace(const std::string& path, const std::vector<StagedTable>& tables);
void DropGeoPackageTables(const std::string& path, const std::vector<std::string>& staged, bool madeByTheRun);

}  // namespace quaro::host::gdal
