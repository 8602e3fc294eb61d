/*
 * Copies the GDAL raster attribute table of band 1 into a host table. The columns are turned into
 * field specs first, and those specs then decide by which GDAL getter each cell is read. One row
 * buffer is refilled for each row and handed to the table.
 */
#include "host/gdal/raster/raster_attribute_table.h"

#include <filesystem>

#include <gdal.h>

#include "host/gdal/raster/gdal_open.h"
#include "host/memory/memory_table.h"

namespace quaro::host::gdal {
namespace {

FieldType TypeOf(GDALRATFieldType type) {
  switch (type) {
    case GFT_Integer:
      return FieldType::Integer;
    case GFT_Real:
      // String columns, and types GDAL may add beyond integer and real, are read as text.
      return FieldType::Double;
    default:
      return FieldType::Text;
  }
}

}  // namespace

TablePtr ReadAttributeTable(const std::string& path) {
  GdalDatasetPtr dataset = OpenRasterReadOnly(path);
  GDALRasterAttributeTableH rat = GDALGetDefaultRAT(GDALGetRasterBand(dataset.get(), 1));
  // A table that exists but has no rows counts as none.
  if (!rat || GDALRATGetRowCount(rat) == 0) return nullptr;
  const int columns = GDALRATGetColumnCount(rat);
  std::vector<FieldSpec> fields;
  for (int c = 0; c < columns; ++c) {
    const FieldType type = TypeOf(GDALRATGetTypeOfCol(rat, c));
    fields.push_back({GDALRATGetNameOfCol(rat, c), type, type == FieldType::Text ? 254 : 0});
  }
  std::filesystem::path file(path);
  auto table = MakeTable(file.stem().string(), fields);
  table->SetWorkspacePath(file.parent_path().string());
  std::vector<Value> row(static_cast<std::size_t>(columns));
  for (int r = 0; r < GDALRATGetRowCount(rat); ++r) {
    for (int c = 0; c < columns; ++c) {
      switch (fields[static_cast<std::size_t>(c)].type) {
        case FieldType::Integer:
          row[static_cast<std::size_t>(c)] = static_cast<std::int64_t>(GDALRATGetValueAsInt(rat, r, c));
          break;
        case FieldType::Double:
          row[static_cast<std::size_t>(c)] = GDALRATGetValueAsDouble(rat, r, c);
          break;
        default:
          // GDAL's string is only valid until a later call, so it is copied here.
          row[static_cast<std::size_t>(c)] = std::string(GDALRATGetValueAsString(rat, r, c));
      }
    }
    table->AddRow(row);
  }
  return table;
}

}  // namespace quaro::host::gdal
