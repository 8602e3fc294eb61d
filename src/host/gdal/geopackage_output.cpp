#include "host/gdal/geopackage_output.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <vector>

#include <cpl_error.h>

#include "host/gdal/gdal_data_source.h"
#include "host/gdal/ogr_handles.h"
#include "host/gdal/ogr_table.h"
#include "util/error.h"

namespace quaro::host::gdal {

namespace fs = std::filesystem;

namespace {

bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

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

class GeoPackageOutput final : public IOutputContainer {
 public:
  GeoPackageOutput(std::string path, GdalDatasetPtr dataset, bool made)
      : path_(std::move(path)), dataset_(std::move(dataset)), made_(made) {}

  ~GeoPackageOutput() override {
    if (committed_) return;
    {
      // The layers made inside the transaction are gone with it; GDAL's
      // complaints about them on closing say nothing to the user.
      QuietGdalErrors quiet;
      if (dataset_) GDALDatasetRollbackTransaction(dataset_.get());
      stores_.clear();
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

  void DeleteDataset(const DatasetName& dataset) override {
    if (committed_) throw Error(errc::kInvalidProcedureCall, kErrorSource, "The output " + path_ + " is committed");
    if (Made(dataset.name)) {
      // Its rows go with the transaction; the layer stays until then.
      return;
    }
    if (!DeleteLayer(dataset.name))
      throw Error(errc::kFileNotFound, kErrorSource, "No layer " + dataset.name + " in " + path_);
  }

  void Commit() override {
    if (committed_) return;
    for (const std::shared_ptr<OgrStore>& store : stores_) {
      // GDAL writes a new layer's deferred parts (its index, its extent) here.
      CPLErrorReset();
      if (store->IsWritable())
        CheckOgr(OGR_L_SyncToDisk(store->Layer()), "The result could not be written to " + path_);
      store->SetInOuterTransaction(false);
    }
    CPLErrorReset();
    if (GDALDatasetCommitTransaction(dataset_.get()) != OGRERR_NONE) {
      ThrowGdalError("The result could not be written to " + path_);
    }
    committed_ = true;
    stores_.clear();
    dataset_.reset();
  }

 private:
  // A layer (or, without geometry, a table) made in the transaction, in
  // place of one of that name; its stores share the dataset.
  TablePtr Make(const std::string& name, const std::vector<FieldDef>& fields, OGRSpatialReferenceH srs,
                OGRwkbGeometryType geometry) {
    if (name.empty()) throw Error(errc::kInvalidProcedureCall, kErrorSource, "A layer needs a name");
    if (committed_) throw Error(errc::kInvalidProcedureCall, kErrorSource, "The output " + path_ + " is committed");
    if (Made(name))
      throw Error(errc::kInvalidProcedureCall, kErrorSource, "The output " + path_ + " has its " + name + " already");
    DeleteLayer(name);
    CPLErrorReset();
    OGRLayerH layer = GDALDatasetCreateLayer(dataset_.get(), name.c_str(), srs, geometry, nullptr);
    if (!layer) ThrowGdalError("Cannot create the layer " + name + " in " + path_);
    std::shared_ptr<OgrStore> store = OgrStore::Adopt(dataset_, layer, path_, name);
    store->SetInOuterTransaction(true);
    stores_.push_back(store);
    for (const FieldDef& field : fields)
      if (field.type != FieldType::ObjectId && field.type != FieldType::Geometry) store->AddField(field);
    return MakeOgrTable(store);
  }

  const std::shared_ptr<OgrStore>* Made(const std::string& name) const {
    for (const std::shared_ptr<OgrStore>& store : stores_)
      if (SameName(store->Name(), name)) return &store;
    return nullptr;
  }

  bool DeleteLayer(const std::string& name) {
    GDALDatasetH handle = dataset_.get();
    for (int i = 0; i < GDALDatasetGetLayerCount(handle); ++i) {
      if (!SameName(OGR_L_GetName(GDALDatasetGetLayer(handle, i)), name)) continue;
      CPLErrorReset();
      if (GDALDatasetDeleteLayer(handle, i) != OGRERR_NONE) ThrowGdalError("Cannot replace the layer " + name);
      return true;
    }
    return false;
  }

  std::string path_;
  SharedGdalDataset dataset_;                      // until committed
  std::vector<std::shared_ptr<OgrStore>> stores_;  // what the transaction made
  bool made_;
  bool layerMade_ = false;
  bool committed_ = false;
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
    if (!dataset) ThrowGdalError("Cannot create " + path);
  } else {
    dataset = OpenVectorDataset(path, true);
    if (!SameName(GDALGetDriverShortName(GDALGetDatasetDriver(dataset.get())), "GPKG"))
      throw Error(errc::kBadFileFormat, kErrorSource, path + " is not a GeoPackage");
  }
  CPLErrorReset();
  if (GDALDatasetStartTransaction(dataset.get(), FALSE) != OGRERR_NONE) {
    dataset.reset();
    if (made) fs::remove(path, error);
    ThrowGdalError("Cannot start writing to " + path);
  }
  return std::make_unique<GeoPackageOutput>(path, std::move(dataset), made);
}

}  // namespace quaro::host::gdal
