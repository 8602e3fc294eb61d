#pragma once

// A GeoPackage opened to write, and what a transaction issues on it, each
// statement checked by the transaction (geopackage_transaction.h).

#include <cstdint>
#include <string>

#include "host/gdal/gdal_handles.h"

struct sqlite3;

namespace quaro::host::gdal {

class GeoPackageTransaction;

// Opened for writing with GDAL's GeoPackage driver, another program's lock
// waited for from the first statement on. Raises quaro::Error naming the
// file when it can't be opened so.
GdalDatasetPtr OpenGeoPackageForWriting(const std::string& path);

// The position of the layer of that name (any case); -1 when there is none.
int GeoPackageLayerIndex(GDALDatasetH dataset, const std::string& name);

// A text as an SQL string literal, its quotes doubled.
std::string SqlQuoted(const std::string& text);

void ExecuteChecked(GeoPackageTransaction& transaction, GDALDatasetH dataset, const std::string& sql,
                    const std::string& doing);
void DeleteLayerChecked(GeoPackageTransaction& transaction, GDALDatasetH dataset, int index, const std::string& doing);

// The bytes of a table's pages with those of its indexes and its spatial
// index: what replacing it writes into SQLite's journal.
std::uintmax_t TableBytes(sqlite3* database, const std::string& table);

}  // namespace quaro::host::gdal
