#include "host/gdal/geopackage_styles.h"

#include <ogr_api.h>

#include "host/gdal/ogr_handles.h"
#include "util/error.h"

namespace quaro::host::gdal {

namespace {

constexpr const char* kStylesTable = "layer_styles";

std::string SqlText(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
  return out + "'";
}

void AddField(OGRLayerH layer, const char* name, OGRFieldType type, int width = 0,
              OGRFieldSubType subType = OFSTNone, const char* defaultValue = nullptr) {
  OgrFieldDefnPtr field(OGR_Fld_Create(name, type));
  OGR_Fld_SetWidth(field.get(), width);
  OGR_Fld_SetSubType(field.get(), subType);
  if (defaultValue) OGR_Fld_SetDefault(field.get(), defaultValue);
  CheckOgr(OGR_L_CreateField(layer, field.get(), TRUE), std::string("Cannot add the field ") + name + " to " +
                                                            kStylesTable);
}

// The columns as QGIS makes them.
OGRLayerH CreateStylesTable(GDALDatasetH dataset) {
  const char* options[] = {"FID=id", nullptr};
  CPLErrorReset();
  OGRLayerH layer = GDALDatasetCreateLayer(dataset, kStylesTable, nullptr, wkbNone, const_cast<char**>(options));
  if (!layer) ThrowGdalError(std::string("Cannot create the table ") + kStylesTable);
  AddField(layer, "f_table_catalog", OFTString, 256);
  AddField(layer, "f_table_schema", OFTString, 256);
  AddField(layer, "f_table_name", OFTString, 256);
  AddField(layer, "f_geometry_column", OFTString, 256);
  AddField(layer, "styleName", OFTString, 30);
  AddField(layer, "styleQML", OFTString);
  AddField(layer, "styleSLD", OFTString);
  AddField(layer, "useAsDefault", OFTInteger, 0, OFSTBoolean);
  AddField(layer, "description", OFTString);
  AddField(layer, "owner", OFTString, 30);
  AddField(layer, "ui", OFTString, 30);
  AddField(layer, "update_time", OFTDateTime, 0, OFSTNone, "CURRENT_TIMESTAMP");
  return layer;
}

void Execute(GDALDatasetH dataset, const std::string& sql) {
  CPLErrorReset();
  OGRLayerH result = GDALDatasetExecuteSQL(dataset, sql.c_str(), nullptr, nullptr);
  if (result) GDALDatasetReleaseResultSet(dataset, result);
  if (CPLGetLastErrorType() >= CE_Failure) ThrowGdalError("Cannot update the table " + std::string(kStylesTable));
}

void SetText(OGRFeatureH feature, const char* field, const std::string& value) {
  const int index = OGR_F_GetFieldIndex(feature, field);
  if (index < 0) throw Error(errc::kHost, kErrorSource, std::string("The table layer_styles has no field ") + field);
  OGR_F_SetFieldString(feature, index, value.c_str());
}

}  // namespace

void WriteGeoPackageStyle(GDALDatasetH dataset, const GeoPackageStyle& style) {
  OGRLayerH layer = GDALDatasetGetLayerByName(dataset, kStylesTable);
  if (!layer) {
    layer = CreateStylesTable(dataset);
  } else {
    const std::string table = SqlText(style.tableName);
    Execute(dataset, std::string("DELETE FROM ") + kStylesTable + " WHERE f_table_name = " + table +
                         " AND styleName = " + SqlText(style.styleName));
    Execute(dataset, std::string("UPDATE ") + kStylesTable + " SET useAsDefault = 0 WHERE f_table_name = " + table);
  }
  OgrFeaturePtr feature(OGR_F_Create(OGR_L_GetLayerDefn(layer)));
  SetText(feature.get(), "f_table_catalog", "");
  SetText(feature.get(), "f_table_schema", "");
  SetText(feature.get(), "f_table_name", style.tableName);
  SetText(feature.get(), "f_geometry_column", style.geometryColumn);
  SetText(feature.get(), "styleName", style.styleName);
  SetText(feature.get(), "styleQML", style.qml);
  SetText(feature.get(), "styleSLD", style.sld);
  OGR_F_SetFieldInteger(feature.get(), OGR_F_GetFieldIndex(feature.get(), "useAsDefault"), 1);
  SetText(feature.get(), "description", style.description);
  SetText(feature.get(), "owner", "");
  SetText(feature.get(), "ui", "");
  CheckOgr(OGR_L_CreateFeature(layer, feature.get()), std::string("Cannot write the style into ") + kStylesTable);
  CheckOgr(OGR_L_SyncToDisk(layer), std::string("Cannot write the style into ") + kStylesTable);
}

}  // namespace quaro::host::gdal
