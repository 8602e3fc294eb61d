#include "host/gdal/geopackage_output.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <random>
#include <system_error>
#include <vector>

#include <cpl_error.h>
#include <sqlite3.h>

#include "host/gdal/gdal_data_source.h"
#include "host/gdal/geopackage_transaction.h"
#include "host/gdal/ogr_handles.h"
#include "host/gdal/ogr_table.h"
#include "util/error.h"
#include "util/same_text.h"

namespace quaro::host::gdal {

namespace fs = std::filesystem;

namespace {

constexpr const char* kStylesTable = "layer_styles";

OGRwkbGeometryType GeoPackageGeometryType(GeometryType type) {
  switch (type) {
    case GeometryType::Point:
      return wkbPoint;
    case GeometryType::Multipoint:
      return wkbMultiPoint;
    case GeometryType::Polyline:
      return wkbMultiLineString;
    default:
      // A dissolved unit is often of several parts.
      return wkbMultiPolygon;
  }
}

std::string SqlText(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
  return out + "'";
}

// A name no table of the user's has: GDAL takes it (it begins with a
// letter), and two runs into one GeoPackage never share one.
std::string StagedName(std::mt19937_64& random) {
  char text[32];
  std::snprintf(text, sizeof text, "quaro_staged_%08llx", static_cast<unsigned long long>(random() & 0xffffffffULL));
  return text;
}

GdalDatasetPtr OpenForWriting(const std::string& path) {
  EnsureGdalRegistered();
  const std::string busy = GeoPackageBusyOption();
  const char* drivers[] = {"GPKG", nullptr};
  const char* options[] = {busy.c_str(), nullptr};
  QuietGdalErrors quiet;
  CPLErrorReset();
  GdalDatasetPtr dataset(GDALOpenEx(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_UPDATE, drivers, options, nullptr));
  if (!dataset) {
    const std::string reason = CPLGetLastErrorMsg();
    CPLErrorReset();
    throw Error(errc::kBadFileFormat, kErrorSource,
                "Cannot write to " + path + ": it can't be opened as a GeoPackage" + (reason.empty() ? "" : " (" + reason + ")"));
  }
  return dataset;
}

int LayerIndex(GDALDatasetH dataset, const std::string& name) {
  for (int i = 0; i < GDALDatasetGetLayerCount(dataset); ++i) {
    if (SameTextIgnoringCase(OGR_L_GetName(GDALDatasetGetLayer(dataset, i)), name)) return i;
  }
  return -1;
}

void Execute(GeoPackageTransaction& transaction, GDALDatasetH dataset, const std::string& sql,
             const std::string& doing) {
  transaction.EnsureOpen(doing);
  CPLErrorReset();
  OGRLayerH result = GDALDatasetExecuteSQL(dataset, sql.c_str(), nullptr, nullptr);
  if (result) GDALDatasetReleaseResultSet(dataset, result);
  transaction.Check(CPLGetLastErrorType() < CE_Failure, doing);
}

// The bytes of a table's pages with those of its indexes and its spatial
// index: what replacing it writes into SQLite's journal.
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

void DeleteLayer(GeoPackageTransaction& transaction, GDALDatasetH dataset, int index, const std::string& doing) {
  transaction.EnsureOpen(doing);
  CPLErrorReset();
  transaction.Check(GDALDatasetDeleteLayer(dataset, index) == OGRERR_NONE, doing);
}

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

class GeoPackageOutput final : public IOutputContainer {
 public:
  GeoPackageOutput(std::string path, GdalDatasetPtr dataset, bool made)
      : path_(std::move(path)), dataset_(std::move(dataset)), made_(made), random_(std::random_device{}()) {
    transaction_ = std::make_shared<GeoPackageTransaction>(dataset_.get(), path_);
  }

  ~GeoPackageOutput() override {
    if (committed_) return;
    {
      // The layers made inside the transaction are gone with it; GDAL's
      // complaints about them on closing say nothing to the user.
      QuietGdalErrors quiet;
      if (transaction_) transaction_->Rollback();
      stores_.clear();
      transaction_.reset();
      dataset_.reset();
    }
    if (made_) {
      std::error_code ignored;
      fs::remove(path_, ignored);
    }
  }
  GeoPackageOutput(const GeoPackageOutput&) = delete;
  GeoPackageOutput& operator=(const GeoPackageOutput&) = delete;

  std::string Path() const override { return path_; }

  FeatureClassPtr CreateFeatureClass(const std::string& name, const std::vector<FieldDef>& fields,
                                     const std::string& shapeFieldName) override {
    if (layerMade_) throw Error(errc::kInvalidProcedureCall, kErrorSource, "The output " + path_ + " takes one layer");
    FieldDef shape;
    shape.geometryType = GeometryType::Polygon;
    for (const FieldDef& field : fields)
      if (field.type == FieldType::Geometry && (shapeFieldName.empty() || field.name == shapeFieldName)) shape = field;
    OgrSrsPtr srs = SpatialReferenceToOgr(shape.spatialReference);
    TablePtr made = Make(name, fields, srs.get(), GeoPackageGeometryType(shape.geometryType));
    layerMade_ = true;
    return std::dynamic_pointer_cast<IFeatureClass>(made);
  }

  // A table (no geometry) that replaces one of that name, as a layer does.
  TablePtr CreateTable(const std::string& name, const std::vector<FieldDef>& fields) override {
    return Make(name, fields, nullptr, wkbNone);
  }

  std::vector<DatasetName> Datasets() const override {
    std::vector<DatasetName> names;
    GDALDatasetH handle = dataset_.get();
    GdalDatasetPtr opened;
    if (!handle) {
      opened = OpenVectorDataset(path_, false);
      handle = opened.get();
    }
    for (int i = 0; i < GDALDatasetGetLayerCount(handle); ++i) {
      OGRLayerH layer = GDALDatasetGetLayer(handle, i);
      const bool features = OGR_L_GetGeomType(layer) != wkbNone;
      names.push_back({OGR_L_GetName(layer), features ? DatasetType::FeatureClass : DatasetType::Table});
    }
    return names;
  }

  FeatureClassPtr OpenFeatureClass(const std::string& name) override {
    if (const std::shared_ptr<OgrStore>* store = Made(name))
      return std::dynamic_pointer_cast<IFeatureClass>(MakeOgrTable(*store));
    return gdal::OpenFeatureClass(path_, name);
  }

  TablePtr OpenTable(const std::string& name) override {
    if (const std::shared_ptr<OgrStore>* store = Made(name)) return MakeOgrTable(*store);
    return gdal::OpenTable(path_, name);
  }

  // The run's own tables go with the transaction; the others are never the
  // run's to delete.
  void DeleteDataset(const DatasetName& dataset) override {
    if (committed_) throw Error(errc::kInvalidProcedureCall, kErrorSource, "The output " + path_ + " is committed");
    if (!Made(dataset.name))
      throw Error(errc::kInvalidProcedureCall, kErrorSource, "A run deletes no layer of " + path_ + ": " + dataset.name);
  }

  void Commit() override {
    if (committed_) return;
    const std::string doing = "Cannot write the result to " + path_;
    for (const std::shared_ptr<OgrStore>& store : stores_) {
      // GDAL writes a new layer's deferred parts (its index, its extent) here.
      transaction_->EnsureOpen(doing);
      CPLErrorReset();
      transaction_->Check(OGR_L_SyncToDisk(store->Layer()) == OGRERR_NONE, doing);
    }
    transaction_->Commit(doing);
    committed_ = true;
    for (const std::shared_ptr<OgrStore>& store : stores_) store->SetOuterTransaction(nullptr);
    stores_.clear();
    transaction_.reset();
    dataset_.reset();
  }

  std::vector<StagedTable> StagedTables() const override { return staged_; }

  std::uintmax_t RoomToPutInPlace() const override {
    if (!transaction_) return 0;
    // Each page journaled with its number and checksum; the metadata the
    // renames change, in a few pages more.
    constexpr std::uintmax_t kMetadataBytes = 256 * 1024;
    std::uintmax_t bytes = kMetadataBytes;
    for (const StagedTable& table : staged_) {
      const std::uintmax_t pages = TableBytes(transaction_->Database(), table.final);
      bytes += pages + pages / 64;
    }
    return bytes;
  }

  void DropStaged() override {
    if (!committed_) throw Error(errc::kInvalidProcedureCall, kErrorSource, "The output " + path_ + " is not committed");
    if (made_) {
      std::error_code error;
      fs::remove(path_, error);
      if (error) throw Error(errc::kPathFileAccess, kErrorSource, "Cannot remove " + path_ + ": " + error.message());
      return;
    }
    std::vector<std::string> names;
    for (const StagedTable& table : staged_) names.push_back(table.staged);
    DropGeoPackageTables(path_, names, false);
  }

  bool Made() const override { return made_; }

 private:
  // A layer (or, without geometry, a table) made in the transaction under
  // a staged name; its stores share the dataset.
  TablePtr Make(const std::string& name, const std::vector<FieldDef>& fields, OGRSpatialReferenceH srs,
                OGRwkbGeometryType geometry) {
    if (name.empty()) throw Error(errc::kInvalidProcedureCall, kErrorSource, "A layer needs a name");
    if (committed_) throw Error(errc::kInvalidProcedureCall, kErrorSource, "The output " + path_ + " is committed");
    if (Made(name))
      throw Error(errc::kInvalidProcedureCall, kErrorSource, "The output " + path_ + " has its " + name + " already");
    const std::string doing = "Cannot create the layer " + name + " in " + path_;
    std::string staged = StagedName(random_);
    while (LayerIndex(dataset_.get(), staged) >= 0) staged = StagedName(random_);
    transaction_->EnsureOpen(doing);
    CPLErrorReset();
    OGRLayerH layer = GDALDatasetCreateLayer(dataset_.get(), staged.c_str(), srs, geometry, nullptr);
    transaction_->Check(layer != nullptr, doing);
    std::shared_ptr<OgrStore> store = OgrStore::Adopt(dataset_, layer, path_, name);
    store->SetOuterTransaction(transaction_);
    stores_.push_back(store);
    staged_.push_back({staged, name});
    for (const FieldDef& field : fields)
      if (field.type != FieldType::ObjectId && field.type != FieldType::Geometry) store->AddField(field);
    return MakeOgrTable(store);
  }

  const std::shared_ptr<OgrStore>* Made(const std::string& name) const {
    for (const std::shared_ptr<OgrStore>& store : stores_)
      if (SameTextIgnoringCase(store->Name(), name)) return &store;
    return nullptr;
  }

  std::string path_;
  SharedGdalDataset dataset_;                      // until committed
  std::shared_ptr<GeoPackageTransaction> transaction_;
  std::vector<std::shared_ptr<OgrStore>> stores_;  // what the transaction made
  std::vector<StagedTable> staged_;
  bool made_;
  bool layerMade_ = false;
  bool committed_ = false;
  std::mt19937_64 random_;
};

}  // namespace

bool IsGeoPackagePath(const std::string& path) {
  std::string extension = fs::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".gpkg";
}

std::unique_ptr<IOutputContainer> OpenGeoPackageOutput(const std::string& path) {
  EnsureGdalRegistered();
  std::error_code error;
  const bool made = !fs::exists(path, error);
  GdalDatasetPtr dataset;
  if (made) {
    GDALDriverH driver = GDALGetDriverByName("GPKG");
    CPLErrorReset();
    QuietGdalErrors quiet;
    dataset.reset(GDALCreate(driver, path.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
    if (!dataset) {
      fs::remove(path, error);
      ThrowGdalError("Cannot create " + path);
    }
  } else {
    dataset = OpenForWriting(path);
  }
  try {
    return std::make_unique<GeoPackageOutput>(path, std::move(dataset), made);
  } catch (...) {
    dataset.reset();
    if (made) fs::remove(path, error);
    throw;
  }
}

void PutGeoPackageTablesInPlace(const std::string& path, const std::vector<StagedTable>& tables) {
  std::error_code error;
  if (!fs::exists(path, error)) return;
  GdalDatasetPtr dataset = OpenForWriting(path);
  std::vector<StagedTable> present;
  for (const StagedTable& table : tables)
    if (LayerIndex(dataset.get(), table.staged) >= 0) present.push_back(table);
  if (present.empty()) return;
  GeoPackageTransaction transaction(dataset.get(), path);
  const bool styles = LayerIndex(dataset.get(), kStylesTable) >= 0;
  for (const StagedTable& table : present) {
    const std::string doing = "Cannot put the layer " + table.final + " in place in " + path;
    const std::string staged = SqlText(table.staged);
    const std::string final = SqlText(table.final);
    const std::string styleTable = std::string(kStylesTable);
    if (styles) {
      // The new styles replace those of their names and become the default.
      Execute(transaction, dataset.get(),
              "DELETE FROM " + styleTable + " WHERE f_table_name = " + final +
                  " COLLATE NOCASE AND styleName IN (SELECT styleName FROM " + styleTable +
                  " WHERE f_table_name = " + staged + ")",
              doing);
      Execute(transaction, dataset.get(),
              "UPDATE " + styleTable + " SET useAsDefault = 0 WHERE f_table_name = " + final + " COLLATE NOCASE",
              doing);
    }
    // The table replaced goes with its spatial index and its metadata.
    if (const int old = LayerIndex(dataset.get(), table.final); old >= 0) {
      DeleteLayer(transaction, dataset.get(), old, doing);
    }
    transaction.EnsureOpen(doing);
    CPLErrorReset();
    OGRLayerH layer = GDALDatasetGetLayerByName(dataset.get(), table.staged.c_str());
    transaction.Check(layer && OGR_L_Rename(layer, table.final.c_str()) == OGRERR_NONE, doing);
    // GDAL renames the layer's styles too; where it doesn't, this does.
    if (styles) {
      Execute(transaction, dataset.get(),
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
    GdalDatasetPtr dataset = OpenForWriting(path);
    bool any = false;
    for (const std::string& name : staged) any = any || LayerIndex(dataset.get(), name) >= 0;
    if (any) {
      GeoPackageTransaction transaction(dataset.get(), path);
      const std::string doing = "Cannot remove the staged tables of " + path;
      for (const std::string& name : staged) {
        if (const int index = LayerIndex(dataset.get(), name); index >= 0) {
          DeleteLayer(transaction, dataset.get(), index, doing);
        }
      }
      if (LayerIndex(dataset.get(), kStylesTable) >= 0) {
        for (const std::string& name : staged) {
          Execute(transaction, dataset.get(),
                  std::string("DELETE FROM ") + kStylesTable + " WHERE f_table_name = " + SqlText(name), doing);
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
