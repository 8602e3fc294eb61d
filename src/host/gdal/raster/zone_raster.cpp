#include "host/gdal/raster/zone_raster.h"

#include <algorithm>
#include <filesystem>

#include "host/gdal/raster/keyed_table.h"
#include "host/gdal/raster/tabulation_table.h"
#include "host/memory/memory_table.h"

namespace quaro::host::gdal {

using tabulation::ZoneClassCounts;

namespace {

constexpr const char* kTabulating = "Tabulating area";

// The counts as if the excluded cells lay outside every zone: without the
// excluded cells' zone, and without the classes that only it held.
void ForgetExcludedZone(ZoneClassCounts& counts, std::size_t zones) {
  if (counts.counts.size() <= zones) return;
  counts.counts.resize(zones);
  counts.noDataCells.resize(zones);
  counts.zoneCells.resize(zones);
  std::vector<bool> held(counts.classValues.size(), false);
  for (const auto& row : counts.counts)
    for (std::size_t k = 0; k < row.size(); ++k) held[k] = held[k] || row[k] > 0;
  if (std::find(held.begin(), held.end(), false) == held.end()) return;
  std::vector<std::int64_t> values;
  for (std::size_t k = 0; k < held.size(); ++k)
    if (held[k]) values.push_back(counts.classValues[k]);
  for (auto& row : counts.counts) {
    std::vector<std::uint64_t> kept;
    for (std::size_t k = 0; k < row.size(); ++k)
      if (held[k]) kept.push_back(row[k]);
    row = std::move(kept);
  }
  counts.classValues = std::move(values);
}

// A table with the fields of another and no rows.
TablePtr EmptyLike(const ITable& table) {
  std::vector<FieldDef> fields;
  for (int i = 0; i < table.FieldCount(); ++i) fields.push_back(table.Field(i));
  return std::make_shared<KeyedTable>(table.Name(), std::move(fields));
}

}  // namespace

ZoneRaster::ZoneRaster(ZoneLayer layer, std::string folder, std::string name, SpatialReference spatialReference,
                       tabulation::TabulationOptions options)
    : layer_(std::move(layer)),
      folder_(std::move(folder)),
      name_(std::move(name)),
      spatialReference_(std::move(spatialReference)),
      options_(options) {}

std::string ZoneRaster::TargetPath() const { return (std::filesystem::path(folder_) / (name_ + ".tif")).string(); }

std::string ZoneRaster::Path() const { return written_ ? TargetPath() : std::string(); }

TabulationResult ZoneRaster::Tabulate(const tabulation::ClassRasterInfo& classes, const std::string& zoneField,
                                      const TabulationAsk& ask, const Progress& progress) {
  // The excluded cells' zone is no unit: it is never tested.
  const std::size_t touchZones = ask.zonesTouchingNoData ? layer_.keys.Count() : 0;
  ZoneClassCounts counts = CallTabulation([&] {
    return tabulation::CountZoneClasses(layer_.polygons, layer_.BurnedZones(), classes, options_,
                                        ProgressCheckOf(progress, kTabulating), touchZones);
  });
  ForgetExcludedZone(counts, layer_.keys.Count());
  const double cellArea = classes.grid.CellArea();
  TabulationResult result = BuildTabulationTable(counts, layer_.keys, zoneField, cellArea, options_.threads);
  for (std::size_t zone = 0; zone < counts.touchingNoData.size(); ++zone)
    if (counts.touchingNoData[zone]) result.zonesTouchingNoData.push_back(static_cast<std::int64_t>(zone) + 1);
  if (!result.table && layer_.Excludes()) {
    // Rare (a piece that later polygons cover): whether the zones met
    // classified cells at all tells "nothing left" from "no overlap".
    const tabulation::ZonePolygons& all = layer_.polygons;
    const std::uint32_t rings = all.polygons[layer_.zonePolygons].firstRing;
    tabulation::ZonePolygons zonesOnly;
    zonesOnly.grid = all.grid;
    zonesOnly.polygons.assign(all.polygons.begin(), all.polygons.begin() + layer_.zonePolygons);
    zonesOnly.ringEnds.assign(all.ringEnds.begin(), all.ringEnds.begin() + rings);
    zonesOnly.points.assign(all.points.begin(), all.points.begin() + (rings == 0 ? 0 : all.ringEnds[rings - 1]));
    ZoneClassCounts whole = CallTabulation(
        [&] { return tabulation::CountZoneClasses(zonesOnly, layer_.keys.Count(), classes, options_, nullptr); });
    TablePtr met = BuildTabulationTable(whole, layer_.keys, zoneField, cellArea, options_.threads).table;
    if (met) result.table = EmptyLike(*met);
  }
  SetZoneCells(std::move(counts.zoneCells));
  return result;
}

const std::vector<std::uint64_t>& ZoneRaster::ZoneCells() {
  if (!zoneCells_) {
    zoneCells_ = CallTabulation(
        [&] { return tabulation::CountZoneCells(layer_.polygons, layer_.BurnedZones(), options_, nullptr); });
    zoneCells_->resize(layer_.keys.Count());
  }
  return *zoneCells_;
}

void ZoneRaster::SetZoneCells(std::vector<std::uint64_t> cells) {
  zoneCells_ = std::move(cells);
  attributeTable_.reset();
}

TablePtr ZoneRaster::AttributeTable() {
  if (attributeTable_) return attributeTable_;
  const ZoneKeys& keys = layer_.keys;
  std::vector<FieldSpec> fields = {{"Value", FieldType::Integer}, {"Count", FieldType::Integer}};
  std::size_t longest = 1;
  for (const std::string& text : keys.texts) longest = std::max(longest, text.size());
  if (keys.text) fields.push_back({keys.keyField, FieldType::Text, static_cast<int>(longest)});
  auto table = MakeTable(name_, fields);
  table->SetWorkspacePath(folder_);
  const auto& cells = ZoneCells();
  for (std::size_t zone = 0; zone < keys.Count(); ++zone) {
    std::vector<Value> row = {keys.values[zone], static_cast<std::int64_t>(cells[zone])};
    if (keys.text) row.emplace_back(keys.texts[zone]);
    table->AddRow(row);
  }
  attributeTable_ = table;
  return attributeTable_;
}

}  // namespace quaro::host::gdal
