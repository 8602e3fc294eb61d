#include "host/workspace.h"

#include "util/error.h"

namespace quaro::host {

// A host that writes no GeoPackage never stages a table in one.
void IWorkspaceFactory::PutStagedTablesInPlace(const std::string& path, const std::vector<StagedTable>& tables) {
  (void)tables;
  throw Error(errc::kNotSupported, kErrorSource, "This host can't write the GeoPackage " + path);
}

void IWorkspaceFactory::DropStagedTables(const std::string& path, const std::vector<std::string>& staged,
                                         bool madeByTheRun) {
  (void)staged;
  (void)madeByTheRun;
  throw Error(errc::kNotSupported, kErrorSource, "This host can't write the GeoPackage " + path);
}

}  // namespace quaro::host
