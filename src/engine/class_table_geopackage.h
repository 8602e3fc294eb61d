#pragma once

// The class table as a table of a GeoPackage, written through the host's
// output container: it takes effect with the container's transaction.

#include <memory>
#include <string>

#include "engine/class_table.h"
#include "host/table.h"
#include "host/workspace.h"

namespace quaro::engine {

class GeoPackageClassTable final : public ClassTableSink {
 public:
  // Makes the table (replacing one of that name): "unit" of the unit
  // field's type, "class_value" integer, "class_name" text, the areas real.
  GeoPackageClassTable(host::IOutputContainer& container, const std::string& table, const host::FieldDef& unitField,
                       int classNameLength, bool measured = false);
  void Add(const ClassTableRow& row) override;
  void Close() override;

 private:
  host::Value UnitValue(std::string_view key) const;

  host::FieldType unitType_;
  bool measured_ = false;
  host::TablePtr table_;
  std::unique_ptr<host::IInsertCursor> rows_;
  host::Row row_;
};

}  // namespace quaro::engine
