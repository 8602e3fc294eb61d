#pragma once

// An in-memory result table whose rows carry given object ids (a zone's
// row id), with gaps where zones are left out.

#include <string>
#include <vector>

#include "host/memory/memory_table.h"

namespace quaro::host::gdal {

class KeyedTable final : public MemoryTableBase<ITable> {
 public:
  // fields start with the object id.
  KeyedTable(std::string name, std::vector<FieldDef> fields) : MemoryTableBase(std::move(name), std::move(fields), 1) {}

  // Stores the row under the object id; rows added later get larger ids.
  void Put(std::int64_t oid, const Row& row) {
    rows_.Store(oid, row);
    while (rows_.ReserveOid() < oid) {
    }
  }
};

}  // namespace quaro::host::gdal
