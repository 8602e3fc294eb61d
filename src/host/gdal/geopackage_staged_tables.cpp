#include "host/gdal/geopackage_output.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <system_error>

#include <cpl_error.h>

#include "host/gdal/gdal_handles.h"
#include "host/gdal/geopackage_statements.h"
#include "host/gdal/geopackage_transaction.h"
#include "util/error.h"

namespace quaro::host::gdal {

namespace fs = std::filesystem;

namespace {

constexpr const char* kStylesTable = "layer_styles";

// A writer killed before it wrote to the file leaves SQLite's journal
// beside it with its header unwritten: SQLite then ignores it (it rolls back
// nothing) but leaves it. It is removed under the write lock, which no
// other writer then holds, so it can be no living writer's journal.
void RemoveStaleJournal(const std::string& path) {
  const std::string journal = path + "-journal";
  std::error_code error;
  if (!fs::exists(journal, error)) return;
  sqlite3* database = nullptr;
  if (sqlite3_open_v2(path.c_str(), &database, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
      sqlite3_exec(database, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK) {
    char header[8] = {1};
    if (FILE* file = std::fopen(journal.c_str(), "rb")) {
      if (std::fread(header, 1, sizeof header, file) != sizeof header) header[0] = 1;
      std::fclose(file);
      if (std::all_of(std::begin(header), std::end(header), [](char c) { return c == 0; })) fs::remove(journal, error);
    }
    sqlite3_exec(database, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  sqlite3_close(database);
}

}  // namespace

void PutGeoPackageTablesInPlace(const std::string& path, const std::vector<StagedTable>& tables) {
  std::error_code error;
  if (!fs::exists(path, error)) return;
  GdalDatasetPtr dataset = OpenGeoPackageForWriting(path);
  std::vector<StagedTable> present;
  for (const StagedTable& table : tables)
    if (GeoPackageLayerIndex(dataset.get(), table.staged) >= 0) present.push_back(table);
  if (present.empty()) return;
  GeoPackageTransaction transaction(dataset.get(), path);
  const bool styles = GeoPackageLayerIndex(dataset.get(), kStylesTable) >= 0;
  for (const StagedTable& table : present) {
    const std::string doing = "Cannot put the layer " + table.final + " in place in " + path;
    const std::string staged = SqlQuoted(table.staged);
    const std::string final = SqlQuoted(table.final);
    const std::string styleTable = std::string(kStylesTable);
    if (styles) {
      // The new styles replace those of their names and become the default.
      ExecuteChecked(transaction, dataset.get(),
              "DELETE FROM " + styleTable + " WHERE f_table_name = " + final +
                  " COLLATE NOCASE AND styleName IN (SELECT styleName FROM " + styleTable +
                  " WHERE f_table_name = " + staged + ")",
              doing);
      ExecuteChecked(transaction, dataset.get(),
              "UPDATE " + styleTable + " SET useAsDefault = 0 WHERE f_table_name = " + final + " COLLATE NOCASE",
              doing);
    }
    // The table replaced goes with its spatial index and its metadata.
    if (const int old = GeoPackageLayerIndex(dataset.get(), table.final); old >= 0) {
      DeleteLayerChecked(transaction, dataset.get(), old, doing);
    }
    transaction.EnsureOpen(doing);
    CPLErrorReset();
    OGRLayerH layer = GDALDatasetGetLayerByName(dataset.get(), table.staged.c_str());
    transaction.Check(layer && OGR_L_Rename(layer, table.final.c_str()) == OGRERR_NONE, doing);
    // GDAL renames the layer's styles too; where it doesn't, this does.
    if (styles) {
      ExecuteChecked(transaction, dataset.get(),
              "UPDATE " + styleTable + " SET f_table_name = " + final + " WHERE f_table_name = " + staged, doing);
    }
  }
  transaction.Commit("Cannot put the result in place in " + path);
}

void DropGeoPackageTables(const std::string& path, const std::vector<std::string>& staged, bool madeByTheRun) {
  std::error_code error;
  if (!fs::exists(path, error)) return;
  RemoveStaleJournal(path);
  bool empty = false;
  {
    GdalDatasetPtr dataset = OpenGeoPackageForWriting(path);
    bool any = false;
    for (const std::string& name : staged) any = any || GeoPackageLayerIndex(dataset.get(), name) >= 0;
    if (any) {
      GeoPackageTransaction transaction(dataset.get(), path);
      const std::string doing = "Cannot remove the staged tables of " + path;
      for (const std::string& name : staged) {
        if (const int index = GeoPackageLayerIndex(dataset.get(), name); index >= 0) {
          DeleteLayerChecked(transaction, dataset.get(), index, doing);
        }
      }
      if (GeoPackageLayerIndex(dataset.get(), kStylesTable) >= 0) {
        for (const std::string& name : staged) {
          ExecuteChecked(transaction, dataset.get(),
                  std::string("DELETE FROM ") + kStylesTable + " WHERE f_table_name = " + SqlQuoted(name), doing);
        }
      }
      transaction.Commit(doing);
    }
    if (madeByTheRun) {
      // Made by the run and holding nothing of anyone's: it goes whole.
      const int count = GDALDatasetGetLayerCount(dataset.get());
      OGRLayerH styles = GDALDatasetGetLayerByName(dataset.get(), kStylesTable);
      empty = count == 0 || (count == 1 && styles && OGR_L_GetFeatureCount(styles, TRUE) == 0);
    }
  }
  if (empty) fs::remove(path, error);
}

}  // namespace quaro::host::gdal
