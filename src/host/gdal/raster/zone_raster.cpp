#include "host/gdal/raster/zone_raster.h"

#include <algorithm>
#include <filesystem>

#include "host/memory/memory_table.h"

namespace quaro::host::gdal {

ZoneRaster::ZoneRaster(ZoneLayer layer, std::string folder, std::string name, SpatialReference spatialReference,
                       TabulationOptions options)
    : layer_(std::move(layer)),
      folder_(std::move(folder)),
      name_(std::move(name)),
      spatialReference_(std::move(spatialReference)),
      options_(options) {}

std::string ZoneRaster::TargetPath() const { return (std::filesystem::path(folder_) / (name_ + ".tif")).string(); }

std::string ZoneRaster::Path() const { return written_ ? TargetPath() : std::string(); }

const std::vector<std::uint64_t>& ZoneRaster::ZoneCells() {
  if (!zoneCells_) zoneCells_ = CountZoneCells(layer_.polygons, layer_.keys.Count(), options_, NoProgress());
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
