#include "host/gdal/raster/tabulation_table.h"

#include "host/gdal/raster/keyed_table.h"
#include "host/memory/memory_row_set.h"
#include "util/error.h"

namespace quaro::host::gdal {
namespace {

FieldDef MakeField(std::string name, FieldType type, int length = 0) {
  FieldDef field;
  field.name = std::move(name);
  field.type = type;
  field.length = length;
  if (type == FieldType::Double) {
    field.precision = 38;
    field.scale = 8;
  }
  return field;
}

}  // namespace

TabulationResult BuildTabulationTable(const ZoneClassCounts& counts, const ZoneKeys& keys, const std::string& zoneField,
                                      double cellArea) {
  const bool byText = FoldCase(zoneField) != "VALUE";
  if (byText && (!keys.text || FoldCase(zoneField) != FoldCase(keys.keyField)))
    throw Error(errc::kHost, kErrorSource, "The zone raster has no field \"" + zoneField + "\".");

  TabulationResult result;
  for (std::size_t zone = 0; zone < keys.Count(); ++zone)
    if (counts.noDataCells[zone] > 0)
      result.noDataCells[static_cast<std::int64_t>(zone) + 1] = static_cast<std::int64_t>(counts.noDataCells[zone]);

  std::vector<FieldDef> fields = {ObjectIdField()};
  fields.push_back(byText ? MakeField(keys.keyField, FieldType::Text, 254) : MakeField("Value", FieldType::Integer));
  for (std::int64_t value : counts.classValues)
    fields.push_back(MakeField(kClassFieldPrefix + std::to_string(value), FieldType::Double));
  auto table = std::make_shared<KeyedTable>("TabulateArea", fields);

  Row row(static_cast<int>(fields.size()));
  bool any = false;
  for (std::size_t zone = 0; zone < keys.Count(); ++zone) {
    if (counts.ClassifiedCells(zone) == 0) continue;
    row.Set(1, byText ? Value(keys.texts[zone]) : Value(keys.values[zone]));
    for (std::size_t k = 0; k < counts.classValues.size(); ++k)
      row.Set(static_cast<int>(k) + 2, static_cast<double>(counts.Count(zone, k)) * cellArea);
    table->Put(static_cast<std::int64_t>(zone) + 1, row);
    any = true;
  }
  if (any) result.table = table;
  return result;
}

}  // namespace quaro::host::gdal
