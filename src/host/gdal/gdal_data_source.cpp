/*
 * Finds the path and layer name behind a table or layer, and opens tables from such a pair. An
 * empty DataSource means that no stored source is known.
 */
#include "host/gdal/gdal_data_source.h"

#include <filesystem>

#include "host/gdal/gdal_layers.h"
#include "host/gdal/ogr_table.h"
#include "util/error.h"

namespace quaro::host::gdal {

DataSource DataSourceOf(const ITable& table) {
  if (auto* source = dynamic_cast<const IGdalDataSource*>(&table)) return source->Source();
  return {};
}

DataSource DataSourceOf(const ILayer& layer) {
  // The concrete layers are tried before the interfaces, which they would match as well, so that
  // their stored source is asked for first.
  if (auto* feature = dynamic_cast<const GdalFeatureLayer*>(&layer))
    return feature->StoredFeatureClass() ? DataSourceOf(*feature->StoredFeatureClass()) : DataSource{};
  if (auto* raster = dynamic_cast<const GdalRasterLayer*>(&layer))
    return raster->StoredRaster() ? DataSource{raster->StoredRaster()->Path(), ""} : DataSource{};
  if (auto* feature = dynamic_cast<const IFeatureLayer*>(&layer))
    return feature->FeatureClass() ? DataSourceOf(*feature->FeatureClass()) : DataSource{};
  if (auto* raster = dynamic_cast<const IRasterLayer*>(&layer))
    return raster->Raster() ? DataSource{raster->Raster()->Path(), ""} : DataSource{};
  return {};
}

DataSource ParseDataSource(const std::string& text) {
  std::error_code error;
  // The whole text is tried first, so an existing path that contains a colon is not split.
  // Otherwise the last colon counts: "C:/a.gpkg:roads" gives "C:/a.gpkg" and "roads" if that file
  // exists.
  if (std::filesystem::exists(text, error)) return {text, ""};
  auto colon = text.rfind(':');
  if (colon != std::string::npos && colon > 0 && std::filesystem::exists(text.substr(0, colon), error))
    return {text.substr(0, colon), text.substr(colon + 1)};
  return {text, ""};
}

TablePtr OpenTable(const std::string& path, const std::string& layerName, bool update) {
  DataSource source = ParseDataSource(path);
  // A layer name passed separately wins over one in the path.
  if (!layerName.empty()) source.layerName = layerName;
  return MakeOgrTable(OgrStore::Open(source.path, source.layerName, update));
}

FeatureClassPtr OpenFeatureClass(const std::string& path, const std::string& layerName, bool update) {
  auto featureClass = std::dynamic_pointer_cast<IFeatureClass>(OpenTable(path, layerName, update));
  if (!featureClass) throw Error(errc::kTypeMismatch, kErrorSource, path + " holds a table, not features");
  return featureClass;
}

}  // namespace quaro::host::gdal
