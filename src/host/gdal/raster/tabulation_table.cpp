/*
 * Makes the tabulated area table from cell counts or from fractional weights. Both public
 * functions settle whether zones are shown by number or by text, collect the no-data amounts per
 * zone, and then hand the amounts to BuildTable. That scans for zones with classified cells and
 * returns a table whose rows are filled on demand. Object ids are zone numbers plus one
 * throughout, in the rows as in the no-data maps.
 */
#include "host/gdal/raster/tabulation_table.h"

#include <algorithm>
#include <cmath>

#include "host/gdal/raster/computed_table.h"
#include "host/gdal/raster/keyed_table.h"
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

// The table of either kind: fields for the zone and each class value;
// rows made when read, one per zone that holds a classified cell, each
// class field its amount x cell area.
template <class Amounts>
TablePtr BuildTable(std::shared_ptr<const Amounts> amounts, std::shared_ptr<const ZoneKeys> shared, bool byText,
                    double cellArea, bool keepEmpty = false) {
  const ZoneKeys& keys = *shared;
  // Field 0 is the object id, field 1 the zone and the class fields start at 2, in the order of
  // classValues; fill relies on these positions.
  std::vector<FieldDef> fields = {ObjectIdField()};
  fields.push_back(byText ? MakeField(keys.keyField, FieldType::Text, 254) : MakeField("Value", FieldType::Integer));
  for (std::int64_t value : amounts->classValues)
    fields.push_back(MakeField(kClassFieldPrefix + std::to_string(value), FieldType::Double));

  std::vector<std::int64_t> oids;
  for (std::size_t zone = 0; zone < keys.Count(); ++zone) {
    bool held = false;
    // One positive amount is enough to give the zone a row.
    amounts->ForEach(zone, [&](std::uint32_t, auto amount) { held = held || amount > 0; });
    if (held) oids.push_back(static_cast<std::int64_t>(zone) + 1);
  }
  // The empty table has the same fields as a filled one, so a caller can still look them up.
  if (oids.empty()) return keepEmpty ? std::make_shared<KeyedTable>("TabulateArea", std::move(fields)) : nullptr;
  const std::size_t classes = amounts->classValues.size();
  // The captured shared pointers keep the amounts and keys alive as long as the table can make
  // rows.
  auto fill = [amounts, shared, byText, cellArea, classes](std::int64_t oid, Row& row) {
    const std::size_t zone = static_cast<std::size_t>(oid) - 1;
    row.Set(1, byText ? Value(shared->texts[zone]) : Value(shared->values[zone]));
    // Zeros go in first, so a class that ForEach does not visit reads 0.
    for (std::size_t k = 0; k < classes; ++k) row.Set(static_cast<int>(k) + 2, 0.0);
    amounts->ForEach(zone, [&](std::uint32_t index, auto amount) {
      // For example, 12 cells of area 900 give 10800.
      row.Set(static_cast<int>(index) + 2, static_cast<double>(amount) * cellArea);
    });
  };
  return std::make_shared<ComputedTable>("TabulateArea", std::move(fields), std::move(oids), std::move(fill));
}

bool ByText(const ZoneKeys& keys, const std::string& zoneField) {
  // Any letter case of "Value" selects the number; another name must match the key field of a
  // layer with text keys.
  const bool byText = FoldCase(zoneField) != "VALUE";
  if (byText && (!keys.text || FoldCase(zoneField) != FoldCase(keys.keyField)))
    throw Error(errc::kHost, kErrorSource, "The zone raster has no field \"" + zoneField + "\".");
  return byText;
}

}  // namespace

TabulationResult BuildTabulationTable(std::shared_ptr<const tabulation::ZoneClassCounts> counts,
                                      std::shared_ptr<const ZoneKeys> shared, const std::string& zoneField,
                                      double cellArea) {
  const bool byText = ByText(*shared, zoneField);
  TabulationResult result;
  for (std::size_t zone = 0; zone < shared->Count(); ++zone)
    if (counts->noDataCells[zone] > 0)
      result.noDataCells[static_cast<std::int64_t>(zone) + 1] = static_cast<std::int64_t>(counts->noDataCells[zone]);
  // The counts are moved away here, so the no-data loop has to come before.
  result.table = BuildTable(std::move(counts), std::move(shared), byText, cellArea);
  return result;
}

TabulationResult BuildWeightedTabulationTable(std::shared_ptr<const tabulation::ZoneClassWeights> weights,
                                              std::shared_ptr<const ZoneKeys> shared, const std::string& zoneField,
                                              double cellArea, bool keepEmpty) {
  const bool byText = ByText(*shared, zoneField);
  TabulationResult result;
  for (std::size_t zone = 0; zone < shared->Count(); ++zone)
    if (weights->noData[zone] > 0) {
      // The rounded number can be 0 for a zone that touches no data: a weight of 0.3 gives 0 here,
      // while noDataParts keeps 0.3.
      result.noDataCells[static_cast<std::int64_t>(zone) + 1] = std::llround(weights->noData[zone]);
      result.noDataParts[static_cast<std::int64_t>(zone) + 1] = weights->noData[zone];
      result.zonesTouchingNoData.push_back(static_cast<std::int64_t>(zone) + 1);
    }
  result.table = BuildTable(std::move(weights), std::move(shared), byText, cellArea, keepEmpty);
  return result;
}

}  // namespace quaro::host::gdal
