#pragma once

// Folder workspaces: shapefiles and dBASE tables (a table is a .dbf with
// no .shp beside it), and the rasters GDAL reads in the same folder.

#include <memory>
#include <string>

#include "host/workspace.h"

namespace quaro::host::gdal {

// A shapefile workspace of its own in GDAL's memory file system, for an
// output written feature by feature and then saved whole (see
// memory_output.h). Its folder is removed with what is left in it when it
// goes.
std::unique_ptr<IWorkspace> OpenMemoryWorkspace();

// The shapefile workspace of a folder on disk whose files are written
// through large buffers (see buffered_files.h): for an output written
// feature by feature. Raises quaro::Error naming the folder when it
// doesn't exist.
std::unique_ptr<IWorkspace> OpenBufferedWorkspace(const std::string& folder);

class GdalWorkspaceFactory : public IWorkspaceFactory {
 public:
  // Raise quaro::Error naming the folder when it doesn't exist.
  std::unique_ptr<IWorkspace> OpenFromFile(const std::string& folder) override;
  std::unique_ptr<IRasterWorkspace> OpenRasterWorkspace(const std::string& folder) override;
  std::unique_ptr<IOutputContainer> OpenOutputContainer(const std::string& path) override;
  void PutStagedTablesInPlace(const std::string& path, const std::vector<StagedTable>& tables) override;
  void DropStagedTables(const std::string& path, const std::vector<std::string>& staged, bool madeByTheRun) override;
};

}  // namespace quaro::host::gdal
