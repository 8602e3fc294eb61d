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
  void Put(std::int64_t oid, const Row& row) { PutPrepared(oid, Prepare(oid, row)); }
  // The row as Put stores it; safe on several threads at once.
  Row Prepare(std::int64_t oid, const Row& row) const { return rows_.Prepare(oid, row); }
  // Stores a row that Prepare gave, without copying it again.
  void PutPrepared(std::int64_t oid, Row&& prepared) {
    rows_.StorePrepared(oid, std::move(prepared));
    while (rows_.ReserveOid() < oid) {
    }
  }
};

}  // namespace quaro::host::gdal
