/*
 * Stores a layer's style as a row of the layer_styles table, where QGIS looks for it, and makes it
 * the default. The table is created when the GeoPackage has none; otherwise the row of the same
 * table and style name is deleted first and the table's other styles lose their default mark. Each
 * change runs between Before and After of one helper, which works with or without a transaction.
 */
#include "host/gdal/geopackage_styles.h"

#include <ogr_api.h>

#include "host/gdal/geopackage_statements.h"
#include "host/gdal/geopackage_transaction.h"
#include "host/gdal/ogr_handles.h"
#include "util/error.h"

namespace quaro::host::gdal {

namespace {

constexpr const char* kStylesTable = "layer_styles";

// Each statement: refused before it when the transaction is over, and
// after it, when it failed, the transaction rolled back.
class Statements {
 public:
  // The pointer isn't owned and may be null; then errors are still raised but nothing is rolled
  // back here.
  explicit Statements(GeoPackageTransaction* transaction) : transaction_(transaction) {}
  void Before(const std::string& doing) const {
    if (transaction_) transaction_->EnsureOpen(doing);
    // Execute judges success by the last error, so one left from an earlier call would look like a
    // failure of this statement.
    CPLErrorReset();
  }
  void After(bool succeeded, const std::string& doing) const {
    // The transaction hears of a failure first, so it can roll back before an error leaves.
    // Without a transaction the throw below is what reports it.
    if (transaction_) transaction_->Check(succeeded, doing);
    if (!succeeded) ThrowGdalError(doing);
  }

 private:
  GeoPackageTransaction* transaction_;
};

// A width of 0 sets no limit. The definition must be complete, default included, before
// OGR_L_CreateField, which copies it; the local one is freed on return.
void AddField(const Statements& statements, OGRLayerH layer, const char* name, OGRFieldType type, int width = 0,
              OGRFieldSubType subType = OFSTNone, const char* defaultValue = nullptr) {
  OgrFieldDefnPtr field(OGR_Fld_Create(name, type));
  OGR_Fld_SetWidth(field.get(), width);
  OGR_Fld_SetSubType(field.get(), subType);
  if (defaultValue) OGR_Fld_SetDefault(field.get(), defaultValue);
  const std::string doing = std::string("Cannot add the field ") + name + " to " + kStylesTable;
  statements.Before(doing);
  statements.After(OGR_L_CreateField(layer, field.get(), TRUE) == OGRERR_NONE, doing);
}

// The columns as QGIS makes them.
OGRLayerH CreateStylesTable(GDALDatasetH dataset, const Statements& statements) {
  // Names the primary key column id.
  const char* options[] = {"FID=id", nullptr};
  const std::string doing = std::string("Cannot create the table ") + kStylesTable;
  statements.Before(doing);
  OGRLayerH layer = GDALDatasetCreateLayer(dataset, kStylesTable, nullptr, wkbNone, const_cast<char**>(options));
  statements.After(layer != nullptr, doing);
  AddField(statements, layer, "f_table_catalog", OFTString, 256);
  AddField(statements, layer, "f_table_schema", OFTString, 256);
  AddField(statements, layer, "f_table_name", OFTString, 256);
  AddField(statements, layer, "f_geometry_column", OFTString, 256);
  AddField(statements, layer, "styleName", OFTString, 30);
  AddField(statements, layer, "styleQML", OFTString);
  AddField(statements, layer, "styleSLD", OFTString);
  AddField(statements, layer, "useAsDefault", OFTInteger, 0, OFSTBoolean);
  AddField(statements, layer, "description", OFTString);
  AddField(statements, layer, "owner", OFTString, 30);
  AddField(statements, layer, "ui", OFTString, 30);
  AddField(statements, layer, "update_time", OFTDateTime, 0, OFSTNone, "CURRENT_TIMESTAMP");
  return layer;
}

// Does the work of ExecuteChecked, but can also run without a transaction. A null result is no
// failure, as DELETE and UPDATE return no rows.
void Execute(const Statements& statements, GDALDatasetH dataset, const std::string& sql) {
  const std::string doing = "Cannot update the table " + std::string(kStylesTable);
  statements.Before(doing);
  OGRLayerH result = GDALDatasetExecuteSQL(dataset, sql.c_str(), nullptr, nullptr);
  if (result) GDALDatasetReleaseResultSet(dataset, result);
  statements.After(CPLGetLastErrorType() < CE_Failure, doing);
}

// A layer_styles table that was there already may have other columns. A missing one raises an
// error here, so no style is written with a part left out.
void SetText(OGRFeatureH feature, const char* field, const std::string& value) {
  const int index = OGR_F_GetFieldIndex(feature, field);
  if (index < 0) throw Error(errc::kHost, kErrorSource, std::string("The table layer_styles has no field ") + field);
  OGR_F_SetFieldString(feature, index, value.c_str());
}

}  // namespace

// With styles A (default) and B on a table, writing B deletes the old B, clears the mark on A and
// adds the new B as default. A itself stays. Without a transaction these are separate steps, and a
// failure between them leaves the earlier ones done.
void WriteGeoPackageStyle(GDALDatasetH dataset, const GeoPackageStyle& style, GeoPackageTransaction* transaction) {
  const Statements statements(transaction);
  OGRLayerH layer = GDALDatasetGetLayerByName(dataset, kStylesTable);
  if (!layer) {
    layer = CreateStylesTable(dataset, statements);
  } else {
    const std::string table = SqlQuoted(style.tableName);
    Execute(statements, dataset, std::string("DELETE FROM ") + kStylesTable + " WHERE f_table_name = " + table +
                                     " AND styleName = " + SqlQuoted(style.styleName));
    Execute(statements, dataset,
            std::string("UPDATE ") + kStylesTable + " SET useAsDefault = 0 WHERE f_table_name = " + table);
  }
  // update_time isn't set below, which leaves it to the column's default.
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
  const std::string doing = std::string("Cannot write the style into ") + kStylesTable;
  statements.Before(doing);
  statements.After(OGR_L_CreateFeature(layer, feature.get()) == OGRERR_NONE, doing);
  // Syncing here brings what GDAL has held back to the file while the transaction can still check
  // it.
  statements.Before(doing);
  statements.After(OGR_L_SyncToDisk(layer) == OGRERR_NONE, doing);
}

}  // namespace quaro::host::gdal
