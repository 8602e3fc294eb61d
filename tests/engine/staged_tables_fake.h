#pragma once

// A host whose GeoPackages only say what they were asked to do with their
// staged tables, in order ("put r.gpkg staged>final", "drop made r.gpkg
// staged"), the file named without its folder; a put can be made to fail.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/workspace.h"
#include "util/error.h"

namespace quaro::test {

class StagedTablesFactory : public host::IWorkspaceFactory {
 public:
  std::unique_ptr<host::IWorkspace> OpenFromFile(const std::string&) override { return nullptr; }
  std::unique_ptr<host::IRasterWorkspace> OpenRasterWorkspace(const std::string&) override { return nullptr; }
  void PutStagedTablesInPlace(const std::string& path, const std::vector<host::StagedTable>& tables) override {
    std::string call = "put " + std::filesystem::path(path).filename().string();
    for (const host::StagedTable& table : tables) call += " " + table.staged + ">" + table.final;
    calls.push_back(call);
    if (failPuts > 0) {
      --failPuts;
      throw Error(errc::kDiskFull, kErrorSource, "Cannot put the layer in place: the disk is full");
    }
  }
  void DropStagedTables(const std::string& path, const std::vector<std::string>& staged, bool made) override {
    std::string call = std::string(made ? "drop made " : "drop ") + std::filesystem::path(path).filename().string();
    for (const std::string& name : staged) call += " " + name;
    calls.push_back(call);
  }

  std::vector<std::string> calls;
  int failPuts = 0;
};

}  // namespace quaro::test
