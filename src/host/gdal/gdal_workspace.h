#pragma once

// Folder workspaces: shapefiles and dBASE tables (a table is a .dbf with
// no .shp beside it), and the rasters GDAL reads in the same folder.

#include <memory>
#include <string>

#include "host/workspace.h"

namespace quaro::host::gdal {

class GdalWorkspaceFactory : public IWorkspaceFactory {
 public:
  // Raise quaro::Error naming the folder when it doesn't exist.
  std::unique_ptr<IWorkspace> OpenFromFile(const std::string& folder) override;
  std::unique_ptr<IRasterWorkspace> OpenRasterWorkspace(const std::string& folder) override;
};

}  // namespace quaro::host::gdal
