#include "host/gdal/raster/tabulation_table.h"

#include <algorithm>

#include "host/gdal/raster/keyed_table.h"
#include "host/memory/memory_row_set.h"
#include "tabulation/parallel_windows.h"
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

TabulationResult BuildTabulationTable(const tabulation::ZoneClassCounts& counts, const ZoneKeys& keys,
                                      const std::string& zoneField, double cellArea, int threads) {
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

  std::vector<std::size_t> zones;  // those with a classified cell
  for (std::size_t zone = 0; zone < keys.Count(); ++zone)
    if (counts.ClassifiedCells(zone) > 0) zones.push_back(zone);
  // Rows are made on several threads (making them is mostly touching fresh
  // memory), then stored in order on this one.
  constexpr std::size_t kRowsPerItem = 512;
  std::vector<Row> made(zones.size());
  const int items = static_cast<int>((zones.size() + kRowsPerItem - 1) / kRowsPerItem);
  tabulation::WorkerFactory factory = [&]() -> tabulation::ItemWorker {
    return [&, row = Row(static_cast<int>(fields.size()))](int item) mutable {
      const std::size_t end = std::min(zones.size(), (static_cast<std::size_t>(item) + 1) * kRowsPerItem);
      for (std::size_t i = static_cast<std::size_t>(item) * kRowsPerItem; i < end; ++i) {
        const std::size_t zone = zones[i];
        row.Set(1, byText ? Value(keys.texts[zone]) : Value(keys.values[zone]));
        for (std::size_t k = 0; k < counts.classValues.size(); ++k)
          row.Set(static_cast<int>(k) + 2, static_cast<double>(counts.Count(zone, k)) * cellArea);
        made[i] = table->Prepare(static_cast<std::int64_t>(zone) + 1, row);
      }
    };
  };
  tabulation::RunParallel(items, threads, factory, nullptr);
  for (std::size_t i = 0; i < zones.size(); ++i)
    table->PutPrepared(static_cast<std::int64_t>(zones[i]) + 1, std::move(made[i]));
  const bool any = !zones.empty();
  if (any) result.table = table;
  return result;
}

}  // namespace quaro::host::gdal
