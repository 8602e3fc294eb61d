/*
 * Writes the class table into a GeoPackage through the host's container. The constructor fixes the
 * columns and opens one insert cursor; Add then fills a single reused row by position, so the
 * order of the columns there and the positions in Add must change together. Close ends the cursor
 * and lets go of the table, after which no row can be added.
 */
#include "engine/class_table_geopackage.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "util/error.h"

namespace quaro::engine {

namespace {

host::FieldDef Column(const char* name, host::FieldType type) {
  host::FieldDef field;
  field.name = field.alias = name;
  field.type = type;
  return field;
}

}  // namespace

GeoPackageClassTable::GeoPackageClassTable(host::IOutputContainer& container, const std::string& table,
                                           const host::FieldDef& unitField, int classNameLength, bool measured)
    : unitType_(unitField.type), measured_(measured) {
  std::vector<host::FieldDef> fields{Column("OBJECTID", host::FieldType::ObjectId)};
  host::FieldDef unit = unitField;
  unit.name = unit.alias = kClassTableHeader[0];
  // Keys arrive as text and UnitValue has no date case, so dates are stored as text; an object id
  // would be a second one beside OBJECTID.
  if (unit.type == host::FieldType::Date || unit.type == host::FieldType::ObjectId ||
      unit.type == host::FieldType::Geometry) {
    unit.type = host::FieldType::Text;
  }
  // Taken after the change above, so that UnitValue converts to the type the column really has.
  unitType_ = unit.type;
  fields.push_back(unit);
  fields.push_back(Column(kClassTableHeader[1], host::FieldType::Integer));
  host::FieldDef name = Column(kClassTableHeader[2], host::FieldType::Text);
  // The length is 0 when no class has a name; the column still gets room for one character.
  name.length = std::max(classNameLength, 1);
  fields.push_back(name);
  fields.push_back(Column(kClassTableHeader[3], host::FieldType::Double));
  fields.push_back(Column(kClassTableHeader[4], host::FieldType::Double));
  if (measured_) fields.push_back(Column(kMeasuredColumn, host::FieldType::Double));
  table_ = container.CreateTable(table, fields);
  if (!table_) throw Error(errc::kObjectNotSet, kErrorSource, "Cannot create the table " + table);
  rows_ = table_->Insert(true);
  row_ = host::Row(table_->FieldCount());
}

// A number counts only when the whole key is read: for an integer column "12" gives 12, while
// "12a" stops early and stays text, as an empty key does.
host::Value GeoPackageClassTable::UnitValue(std::string_view key) const {
  const char* end = key.data() + key.size();
  switch (unitType_) {
    case host::FieldType::SmallInteger:
    case host::FieldType::Integer: {
      std::int64_t whole = 0;
      const auto [at, failure] = std::from_chars(key.data(), end, whole);
      if (failure == std::errc() && at == end) return whole;
      break;
    }
    case host::FieldType::Single:
    case host::FieldType::Double: {
      double number = 0;
      const auto [at, failure] = std::from_chars(key.data(), end, number);
      if (failure == std::errc() && at == end) return number;
      break;
    }
    default:
      break;
  }
  return std::string(key);
}

void GeoPackageClassTable::Add(const ClassTableRow& row) {
  // Position 0 is OBJECTID, which is left unset here.
  row_.Set(1, UnitValue(row.unit));
  row_.Set(2, row.classValue);
  row_.Set(3, std::string(row.className));
  row_.Set(4, row.landArea);
  row_.Set(5, row.imperviousArea);
  if (measured_) row_.Set(6, row.measuredArea);
  rows_->Insert(row_);
}

void GeoPackageClassTable::Close() {
  rows_->Flush();
  rows_.reset();
  table_.reset();
}

}  // namespace quaro::engine
