#pragma once

// A workspace factory for the raster tests: it only records which
// shapefile the operation asked to open, and hands back an empty class.

#include <memory>
#include <string>

#include "host/memory/memory_feature_class.h"
#include "host/workspace.h"

namespace quaro::test {

class RecordingWorkspaces : public host::IWorkspaceFactory {
 public:
  std::string openedFolder;
  std::string openedName;

  std::unique_ptr<host::IWorkspace> OpenFromFile(const std::string& folder) override;
  std::unique_ptr<host::IRasterWorkspace> OpenRasterWorkspace(const std::string&) override { return nullptr; }
};

}  // namespace quaro::test
