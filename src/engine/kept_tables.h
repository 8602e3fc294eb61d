#pragma once

// The intermediate tables of a run that keeps them for inspection (quaro
// run --keep-temp): held until the end of the run, then written into
// "temp" as dBASE tables. A run that doesn't keep them writes none.

#include <memory>
#include <string>
#include <vector>

#include "host/table.h"
#include "host/workspace.h"

namespace quaro::engine {

class KeptTables {
 public:
  void Keep(host::TablePtr table) { tables_.push_back(std::move(table)); }
  bool Empty() const { return tables_.empty(); }

  // Each kept table under its name; an area table that the run replaced
  // keeps its last rows. Raises quaro::Error when one can't be written.
  void WriteAll(host::IWorkspace& workspace) const;

 private:
  std::vector<host::TablePtr> tables_;
};

}  // namespace quaro::engine
