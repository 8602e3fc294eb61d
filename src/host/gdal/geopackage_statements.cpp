/*
 * Holds the steps shared by the code that writes GeoPackages: opening the file, finding a layer,
 * running checked statements and measuring a table. The checked calls keep one order: make sure
 * the transaction is open, clear GDAL's last error, act, and give the outcome to the transaction.
 */
#include "host/gdal/geopackage_statements.h"

#include <sqlite3.h>

#include <cpl_error.h>

#include "host/gdal/geopackage_transaction.h"
#include "host/gdal/ogr_handles.h"
#include "util/error.h"
#include "util/same_text.h"

namespace quaro::host::gdal {

// For example, O'Brien becomes 'O''Brien'. It makes string values, not table or column names.
std::string SqlQuoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
  return out + "'";
}

GdalDatasetPtr OpenGeoPackageForWriting(const std::string& path) {
  EnsureGdalRegistered();
  const std::string busy = GeoPackageBusyOption();
  // Naming the one driver makes GDAL refuse a file of another format.
  const char* drivers[] = {"GPKG", nullptr};
  const char* options[] = {busy.c_str(), nullptr};
  QuietGdalErrors quiet;
  CPLErrorReset();
  GdalDatasetPtr dataset(GDALOpenEx(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_UPDATE, drivers, options, nullptr));
  if (!dataset) {
    // The message is copied first because the reset clears it.
    const std::string reason = CPLGetLastErrorMsg();
    CPLErrorReset();
    throw Error(errc::kBadFileFormat, kErrorSource,
                "Cannot write to " + path + ": it can't be opened as a GeoPackage" +
                    (reason.empty() ? "" : " (" + reason + ")"));
  }
  return dataset;
}

// A position holds only until layers are added or deleted, so look it up again after each
// deletion.
int GeoPackageLayerIndex(GDALDatasetH dataset, const std::string& name) {
  for (int i = 0; i < GDALDatasetGetLayerCount(dataset); ++i) {
    if (SameTextIgnoringCase(OGR_L_GetName(GDALDatasetGetLayer(dataset, i)), name)) return i;
  }
  return -1;
}

void ExecuteChecked(GeoPackageTransaction& transaction, GDALDatasetH dataset, const std::string& sql,
                    const std::string& doing) {
  transaction.EnsureOpen(doing);
  CPLErrorReset();
  // A null result is normal for statements without rows, so success is read from the last error;
  // warnings pass.
  OGRLayerH result = GDALDatasetExecuteSQL(dataset, sql.c_str(), nullptr, nullptr);
  if (result) GDALDatasetReleaseResultSet(dataset, result);
  transaction.Check(CPLGetLastErrorType() < CE_Failure, doing);
}

void DeleteLayerChecked(GeoPackageTransaction& transaction, GDALDatasetH dataset, int index, const std::string& doing) {
  transaction.EnsureOpen(doing);
  CPLErrorReset();
  transaction.Check(GDALDatasetDeleteLayer(dataset, index) == OGRERR_NONE, doing);
}

// Indexes count through their tbl_name, the spatial index through its rtree_ tables. If the query
// can't be prepared, as in an SQLite without dbstat, the size is 0.
std::uintmax_t TableBytes(sqlite3* database, const std::string& table) {
  static constexpr const char* kSql =
      "SELECT COALESCE(SUM(pgsize), 0) FROM dbstat WHERE name IN "
      "(SELECT name FROM sqlite_master WHERE tbl_name = ?1 COLLATE NOCASE) "
      "OR name LIKE 'rtree^_' || ?1 || '^_%' ESCAPE '^'";
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(database, kSql, -1, &statement, nullptr) != SQLITE_OK) {
    sqlite3_finalize(statement);
    return 0;
  }
  std::uintmax_t bytes = 0;
  sqlite3_bind_text(statement, 1, table.c_str(), -1, SQLITE_TRANSIENT);
  if (sqlite3_step(statement) == SQLITE_ROW) bytes = static_cast<std::uintmax_t>(sqlite3_column_int64(statement, 0));
  sqlite3_finalize(statement);
  return bytes;
}

}  // namespace quaro::host::gdal
