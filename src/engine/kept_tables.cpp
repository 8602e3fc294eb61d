/*
 * Writes the kept area tables to a workspace in order, passing over tables of other kinds.
 */
#include "engine/kept_tables.h"

#include "engine/area_table.h"
#include "util/error.h"

namespace quaro::engine {

void KeptTables::WriteAll(host::IWorkspace& workspace) const {
  for (const host::TablePtr& table : tables_) {
    if (const auto* area = dynamic_cast<const AreaTable*>(table.get())) area->WriteTo(workspace);
  }
}

}  // namespace quaro::engine
