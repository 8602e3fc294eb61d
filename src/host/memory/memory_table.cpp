/*
 * Builds tables from short field specs and sees to it that an object id field stands first. The
 * row set writes the id to position 0 of each row, so MemoryTable passes 1 as the first attribute
 * position.
 */
#include "host/memory/memory_table.h"

namespace quaro::host {

std::vector<FieldDef> ToFieldDefs(const std::vector<FieldSpec>& specs) {
  std::vector<FieldDef> fields;
  fields.reserve(specs.size());
  for (const FieldSpec& spec : specs) {
    FieldDef field;
    field.name = spec.name;
    field.type = spec.type;
    field.length = spec.length;
    fields.push_back(std::move(field));
  }
  return fields;
}

FieldDef ObjectIdField() {
  FieldDef field;
  field.name = "OID";
  field.type = FieldType::ObjectId;
  field.editable = false;
  return field;
}

namespace {

std::vector<FieldDef> WithObjectId(std::vector<FieldDef> fields) {
  // Only the first field is looked at; an object id field further back does not stop another from
  // being put in front.
  if (fields.empty() || fields.front().type != FieldType::ObjectId) fields.insert(fields.begin(), ObjectIdField());
  return fields;
}

}  // namespace

MemoryTable::MemoryTable(std::string name, std::vector<FieldDef> fields)
    : MemoryTableBase(std::move(name), WithObjectId(std::move(fields)), 1) {}

MemoryTablePtr MakeTable(std::string name, const std::vector<FieldSpec>& fields) {
  return std::make_shared<MemoryTable>(std::move(name), ToFieldDefs(fields));
}

}  // namespace quaro::host
