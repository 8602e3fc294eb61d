/*
 * Turns the zones' polygons into class areas, cell counts and an attribute table without a stored
 * raster. Tabulate burns the polygons against the class raster, drops the excluded cells' zone
 * from the counts, builds the result table and keeps the cell counts; with ask.fractions it hands
 * over to TabulateFractions, which works with weights and keeps no cell counts. ZoneCells returns
 * the kept counts or makes them with a pass of its own, and AttributeTable is built on them. New
 * counts must go through SetZoneCells, because the cached attribute table holds on to the counts
 * it was made from.
 */
#include "host/gdal/raster/zone_raster.h"

#include <algorithm>
#include <filesystem>

#include "host/gdal/raster/computed_table.h"
#include "host/gdal/raster/keyed_table.h"
#include "host/gdal/raster/tabulation_table.h"
#include "host/memory/memory_table.h"
#include "tabulation/fraction_tabulator.h"

namespace quaro::host::gdal {

using tabulation::ZoneClassCounts;

namespace {

constexpr const char* kTabulating = "Tabulating area";

// The counts as if the excluded cells lay outside every zone: without the
// excluded cells' zone, and without the classes that only it held.
void ForgetExcludedZone(ZoneClassCounts& counts, std::size_t zones) {
  // With 3 keys and excluded cells, 4 zones were burned and index 3 is the excluded one; cutting
  // to 3 drops it.
  if (counts.ZoneCount() <= zones) return;
  counts.first.resize(zones);  // the excluded zone's chained counts are no zone's any more
  counts.noDataCells.resize(zones);
  counts.zoneCells.resize(zones);
  // The loop stops before the excluded zone, so a class met only inside excluded cells stays false
  // and loses its place in classValues.
  std::vector<bool> held(counts.classValues.size(), false);
  for (std::size_t zone = 0; zone < zones; ++zone)
    counts.ForEach(zone, [&](std::uint32_t index, std::uint64_t) { held[index] = true; });
  if (std::find(held.begin(), held.end(), false) == held.end()) return;
  std::vector<std::int64_t> values;
  // Closes the gaps in the class list: with values 10, 20, 30 and 20 not held, index becomes 0, 0,
  // 1 and values 10, 30. The 0 left for 20 is a filler that no remaining zone's counts refer to.
  std::vector<std::uint32_t> index(held.size(), 0);
  for (std::size_t k = 0; k < held.size(); ++k)
    if (held[k]) {
      index[k] = static_cast<std::uint32_t>(values.size());
      values.push_back(counts.classValues[k]);
    }
  // The counts refer to classes by their position in classValues, so both have to change together.
  counts.RenumberClasses(index);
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

// Empty until MarkWritten, so a caller can tell a raster that lives in memory from one with a
// file.
std::string ZoneRaster::Path() const { return written_ ? TargetPath() : std::string(); }

TabulationResult ZoneRaster::Tabulate(const tabulation::ClassRasterInfo& classes, const std::string& zoneField,
                                      const TabulationAsk& ask, const Progress& progress) {
  if (ask.fractions) return TabulateFractions(classes, zoneField, progress);
  // The excluded cells' zone is no unit: it is never tested.
  const std::size_t touchZones = ask.zonesTouchingNoData ? layer_.keys->Count() : 0;
  // Burns one zone more than there are keys when cells are excluded, so that those cells are taken
  // from the zones beneath them.
  ZoneClassCounts counts = CallTabulation([&] {
    return tabulation::CountZoneClasses(layer_.polygons, layer_.BurnedZones(), classes, options_,
                                        ProgressCheckOf(progress, kTabulating), touchZones);
  });
  // Has to come before the moves below: it shortens zoneCells to the keys' zones, and the
  // attribute table reads that vector by zone index.
  ForgetExcludedZone(counts, layer_.keys->Count());
  const double cellArea = classes.grid.CellArea();
  // These vectors are taken out first because counts itself is moved into the table's shared
  // pointer and can't be read afterwards.
  std::vector<std::uint64_t> zoneCells = std::move(counts.zoneCells);
  std::vector<bool> touching = std::move(counts.touchingNoData);
  const std::vector<std::uint32_t> overlapping = std::move(counts.overlapping);
  TabulationResult result =
      BuildTabulationTable(std::make_shared<const ZoneClassCounts>(std::move(counts)), SharedKeys(), zoneField, cellArea);
  // Zones are reported by row id, so zone index 0 becomes 1.
  for (std::size_t zone = 0; zone < touching.size(); ++zone)
    if (touching[zone]) result.zonesTouchingNoData.push_back(static_cast<std::int64_t>(zone) + 1);
  for (std::uint32_t zone : overlapping) result.zonesOverlapping.push_back(static_cast<std::int64_t>(zone) + 1);
  if (!result.table && layer_.Excludes()) {
    // Rare (a piece that later polygons cover): whether the zones met
    // classified cells at all tells "nothing left" from "no overlap".
    const tabulation::ZonePolygons zonesOnly = ZonePolygonsOnly();
    // Counts again with the zones' own polygons. If that gives a table, the exclusion took
    // everything and the result is its fields without rows; if not, the zones met no classified
    // cells and the table stays null.
    auto whole = std::make_shared<const ZoneClassCounts>(CallTabulation(
        [&] { return tabulation::CountZoneClasses(zonesOnly, layer_.keys->Count(), classes, options_, nullptr); }));
    TablePtr met = BuildTabulationTable(whole, SharedKeys(), zoneField, cellArea).table;
    if (met) result.table = EmptyLike(*met);
  }
  // Keeps the counts for ZoneCells and AttributeTable, which then need no rasterizing pass of
  // their own.
  SetZoneCells(std::move(zoneCells));
  return result;
}

TabulationResult ZoneRaster::TabulateFractions(const tabulation::ClassRasterInfo& classes,
                                               const std::string& zoneField, const Progress& progress) {
  // Excluded polygons were taken away from the zones' own when they were
  // read; none burns here.
  tabulation::ZonePolygons zonesOnly = ZonePolygonsOnly();
  auto weights = std::make_shared<const tabulation::ZoneClassWeights>(CallTabulation([&] {
    // ZonePolygonsOnly gives an empty set when nothing is excluded; the layer's own polygons are
    // then used without a copy.
    return tabulation::WeighZoneClasses(zonesOnly.polygons.empty() ? layer_.polygons : zonesOnly, layer_.keys->Count(),
                                        classes, options_, ProgressCheckOf(progress, kTabulating));
  }));
  // Zones left without polygons lost them to the excluded ones: nothing is
  // left of them, which is not "no overlap".
  std::vector<bool> shaped(layer_.keys->Count(), false);
  // The excluded zone's index equals shaped.size(), so the test both skips it and keeps the write
  // in range.
  for (const tabulation::ZonePolygon& polygon : layer_.polygons.polygons)
    if (polygon.zone < shaped.size()) shaped[polygon.zone] = true;
  const bool cutAway = std::find(shaped.begin(), shaped.end(), false) != shaped.end();
  TabulationResult result =
      BuildWeightedTabulationTable(weights, SharedKeys(), zoneField, classes.grid.CellArea(), cutAway);
  for (std::uint32_t zone : weights->overlapping) result.zonesOverlapping.push_back(static_cast<std::int64_t>(zone) + 1);
  return result;
}

// Copies a prefix of the three arrays, which works because the zones' polygons come first and
// rings and points are stored in polygon order. If the first excluded polygon has firstRing 3 and
// the ring ends are 4, 8, 14 and on, 3 ring ends and 14 points are copied.
tabulation::ZonePolygons ZoneRaster::ZonePolygonsOnly() const {
  tabulation::ZonePolygons zonesOnly;
  if (!layer_.Excludes()) return zonesOnly;
  const tabulation::ZonePolygons& all = layer_.polygons;
  // Excludes() has just shown that a polygon exists at this position.
  const std::uint32_t rings = all.polygons[layer_.zonePolygons].firstRing;
  zonesOnly.grid = all.grid;
  zonesOnly.polygons.assign(all.polygons.begin(), all.polygons.begin() + layer_.zonePolygons);
  zonesOnly.ringEnds.assign(all.ringEnds.begin(), all.ringEnds.begin() + rings);
  zonesOnly.points.assign(all.points.begin(), all.points.begin() + (rings == 0 ? 0 : all.ringEnds[rings - 1]));
  return zonesOnly;
}

std::shared_ptr<const ZoneKeys> ZoneRaster::SharedKeys() {
  return layer_.keys;
}

const std::vector<std::uint64_t>& ZoneRaster::ZoneCells() {
  if (!zoneCells_) {
    // The excluded polygons are burned too, so the cells they take are not counted for the zones;
    // the resize then drops their own count.
    std::vector<std::uint64_t> cells = CallTabulation(
        [&] { return tabulation::CountZoneCells(layer_.polygons, layer_.BurnedZones(), options_, nullptr); });
    cells.resize(layer_.keys->Count());
    zoneCells_ = std::make_shared<const std::vector<std::uint64_t>>(std::move(cells));
  }
  return *zoneCells_;
}

// Drops the cached attribute table, whose rows read the previous vector. A table already handed
// out keeps that vector alive and goes on showing the old counts. A reference from ZoneCells may
// dangle after this call.
void ZoneRaster::SetZoneCells(std::vector<std::uint64_t> cells) {
  zoneCells_ = std::make_shared<const std::vector<std::uint64_t>>(std::move(cells));
  attributeTable_.reset();
}

TablePtr ZoneRaster::AttributeTable() {
  if (attributeTable_) return attributeTable_;
  const ZoneKeys& keys = *layer_.keys;
  std::vector<FieldSpec> specs = {{"Value", FieldType::Integer}, {"Count", FieldType::Integer}};
  // Width of the text field: the longest key in bytes, and at least 1 when the keys are empty.
  std::size_t longest = 1;
  for (const std::string& text : keys.texts) longest = std::max(longest, text.size());
  if (keys.text) specs.push_back({keys.keyField, FieldType::Text, static_cast<int>(longest)});
  std::vector<FieldDef> fields = {ObjectIdField()};
  for (const FieldDef& field : ToFieldDefs(specs)) fields.push_back(field);
  // Rows are made when read, from the keys and the cells (a million zones
  // keep no stored rows); row id = zone + 1.
  ZoneCells();
  // The row function holds its own shares of the keys and counts, not a pointer to this raster, so
  // a table can be read after the raster is gone.
  std::shared_ptr<const std::vector<std::uint64_t>> cells = zoneCells_;
  // Row ids start at 1: row 3 reads zone 2. Field 0 is the row id, which puts Value, Count and the
  // key text at 1, 2 and 3.
  auto fill = [shared = SharedKeys(), cells](std::int64_t oid, Row& row) {
    const std::size_t zone = static_cast<std::size_t>(oid) - 1;
    row.Set(1, shared->values[zone]);
    row.Set(2, static_cast<std::int64_t>((*cells)[zone]));
    if (shared->text) row.Set(3, shared->texts[zone]);
  };
  auto table = std::make_shared<ComputedTable>(name_, std::move(fields), static_cast<std::int64_t>(keys.Count()),
                                               std::move(fill));
  table->SetWorkspacePath(folder_);
  attributeTable_ = table;
  return attributeTable_;
}

}  // namespace quaro::host::gdal
