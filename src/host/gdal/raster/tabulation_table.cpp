#include "host/gdal/raster/tabulation_table.h"

#include <algorithm>

#include "host/gdal/raster/computed_table.h"
#include "host/memory/memory_row_set.h"
#include "host/memory/memory_table.h"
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

TabulationResult BuildTabulationTable(std::shared_ptr<const tabulation::ZoneClassCounts> counts,
                                      std::shared_ptr<const ZoneKeys> shared, const std::string& zoneField,
                                      double cellArea) {
  const ZoneKeys& keys = *shared;
  const bool byText = FoldCase(zoneField) != "VALUE";
  if (byText && (!keys.text || FoldCase(zoneField) != FoldCase(keys.keyField)))
    throw Error(errc::kHost, kErrorSource, "The zone raster has no field \"" + zoneField + "\".");

  TabulationResult result;
  for (std::size_t zone = 0; zone < keys.Count(); ++zone)
    if (counts->noDataCells[zone] > 0)
      result.noDataCells[static_cast<std::int64_t>(zone) + 1] = static_cast<std::int64_t>(counts->noDataCells[zone]);

  std::vector<FieldDef> fields = {ObjectIdField()};
  fields.push_back(byText ? MakeField(keys.keyField, FieldType::Text, 254) : MakeField("Value", FieldType::Integer));
  for (std::int64_t value : counts->classValues)
    fields.push_back(MakeField(kClassFieldPrefix + std::to_string(value), FieldType::Double));

  // The rows are made when read: one per zone with a classified cell.
  std::vector<std::int64_t> oids;
  for (std::size_t zone = 0; zone < keys.Count(); ++zone)
    if (counts->ClassifiedCells(zone) > 0) oids.push_back(static_cast<std::int64_t>(zone) + 1);
  if (oids.empty()) return result;
  const std::size_t classes = counts->classValues.size();
  auto fill = [counts, shared, byText, cellArea, classes](std::int64_t oid, Row& row) {
    const std::size_t zone = static_cast<std::size_t>(oid) - 1;
    row.Set(1, byText ? Value(shared->texts[zone]) : Value(shared->values[zone]));
    for (std::size_t k = 0; k < classes; ++k) row.Set(static_cast<int>(k) + 2, 0.0);
    counts->ForEach(zone, [&](std::uint32_t index, std::uint64_t count) {
      row.Set(static_cast<int>(index) + 2, static_cast<double>(count) * cellArea);
    });
  };
  result.table = std::make_shared<ComputedTable>("TabulateArea", std::move(fields), std::move(oids), std::move(fill));
  return result;
}

}  // namespace quaro::host::gdal
