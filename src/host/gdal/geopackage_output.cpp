/*
 * Collects a run's new tables in a GeoPackage inside one transaction, and keeps them or leaves no
 * trace of them. Opening makes the file or opens an existing one, and remembers which it was. Each
 * table is created under a random staged name while its store answers to the final name, so
 * callers look up their own tables by the name they gave. Commit syncs the layers, ends the
 * transaction and lets the dataset go; an object destroyed before that rolls back, and removes the
 * file if it made it. StagedTables then tells which staged name is to become which final name.
 */
#include "host/gdal/geopackage_output.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>
#include <vector>

#include <cpl_error.h>

#include "host/gdal/gdal_data_source.h"
#include "host/gdal/geopackage_statements.h"
#include "host/gdal/geopackage_transaction.h"
#include "host/gdal/ogr_handles.h"
#include "host/gdal/ogr_table.h"
#include "util/error.h"
#include "util/same_text.h"

namespace quaro::host::gdal {

namespace fs = std::filesystem;

namespace {

// Lines and polygons become their multipart types, since a GeoPackage layer declares one geometry
// type and features of several parts must fit it. Types not listed are made polygons.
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

// A name no table of the user's has: GDAL takes it (it begins with a
// letter), and two runs into one GeoPackage never share one.
std::string StagedName(std::mt19937_64& random) {
  char text[32];
  std::snprintf(text, sizeof text, "quaro_staged_%08llx", static_cast<unsigned long long>(random() & 0xffffffffULL));
  return text;
}

class GeoPackageOutput final : public IOutputContainer {
 public:
  // The transaction is given the raw dataset handle, so dataset_ must be set before it and outlive
  // it.
  GeoPackageOutput(std::string path, GdalDatasetPtr dataset, bool made)
      : path_(std::move(path)), dataset_(std::move(dataset)), made_(made), random_(std::random_device{}()) {
    transaction_ = std::make_shared<GeoPackageTransaction>(dataset_.get(), path_);
  }

  // The order matters: roll back while the dataset is open, then drop the stores and the
  // transaction that use it, then the dataset itself. The file is removed last, after this object
  // has let go of it.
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

  // Takes one feature class for each output, though tables may be added beside it. layerMade_ is
  // set only after Make has succeeded. Without a matching geometry field the layer is one of
  // polygons.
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

  // Works before and after Commit: once dataset_ is released the file is opened anew for the
  // listing. The names are those in the file, so the run's own tables show under their staged
  // names.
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

  // A name the run has made gives the store in the open transaction, rows not yet committed
  // included. Other names are opened from the file. Commit empties stores_, so from then on each
  // name is looked up in the file.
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

  // A second call does nothing. If a sync or the commit itself throws, committed_ stays false and
  // the destructor rolls back.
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
    // Set straight after the commit, so that the destructor can no longer roll back or remove a
    // file that now holds the result.
    committed_ = true;
    // Tables handed out earlier may keep their stores alive, so these are parted from the
    // transaction before it goes.
    for (const std::shared_ptr<OgrStore>& store : stores_) store->SetOuterTransaction(nullptr);
    stores_.clear();
    transaction_.reset();
    dataset_.reset();
  }

  std::vector<StagedTable> StagedTables() const override { return staged_; }

  // Must be asked before Commit, since it reads through the transaction's database and gives 0
  // without one. It counts the tables to be replaced, not the new ones: one of 64 MiB gives 64
  // MiB, 1 MiB more for the 1/64, and 256 KiB. A name that replaces nothing adds nothing.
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

  // The undo for after Commit; before it, destroying the object is enough. A file the run made is
  // removed whole, while one that was there before loses just the staged tables.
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
    while (GeoPackageLayerIndex(dataset_.get(), staged) >= 0) staged = StagedName(random_);
    transaction_->EnsureOpen(doing);
    CPLErrorReset();
    OGRLayerH layer = GDALDatasetCreateLayer(dataset_.get(), staged.c_str(), srs, geometry, nullptr);
    transaction_->Check(layer != nullptr, doing);
    // The store is given the final name, not the staged one; Made(name) compares with it.
    std::shared_ptr<OgrStore> store = OgrStore::Adopt(dataset_, layer, path_, name);
    store->SetOuterTransaction(transaction_);
    stores_.push_back(store);
    staged_.push_back({staged, name});
    for (const FieldDef& field : fields)
      if (field.type != FieldType::ObjectId && field.type != FieldType::Geometry) store->AddField(field);
    return MakeOgrTable(store);
  }

  // The pointer leads into stores_ and holds only until that vector changes, so callers use it at
  // once.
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

// Only the last extension counts: ROADS.GPKG passes, roads.gpkg.bak doesn't. The cast to unsigned
// char is needed because tolower is undefined for negative values.
bool IsGeoPackagePath(const std::string& path) {
  std::string extension = fs::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".gpkg";
}

std::unique_ptr<IOutputContainer> OpenGeoPackageOutput(const std::string& path) {
  EnsureGdalRegistered();
  std::error_code error;
  // Noted before anything is created: it decides later whether the whole file may be removed.
  const bool made = !fs::exists(path, error);
  GdalDatasetPtr dataset;
  if (made) {
    GDALDriverH driver = GDALGetDriverByName("GPKG");
    CPLErrorReset();
    QuietGdalErrors quiet;
    dataset.reset(GDALCreate(driver, path.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
    if (!dataset) {
      // A failed creation can leave part of a file behind.
      fs::remove(path, error);
      ThrowGdalError("Cannot create " + path);
    }
  } else {
    dataset = OpenGeoPackageForWriting(path);
  }
  try {
    return std::make_unique<GeoPackageOutput>(path, std::move(dataset), made);
  } catch (...) {
    // A dataset still held here is closed before its file is removed.
    dataset.reset();
    if (made) fs::remove(path, error);
    throw;
  }
}

}  // namespace quaro::host::gdal
