/*
 * Opens folders as workspaces that create, list, open and delete shapefiles, dBASE tables and
 * rasters, and passes GeoPackage work on to the GeoPackage functions. The factory checks that a
 * folder exists before it builds a workspace on it. One shapefile class serves plain, buffered and
 * in-memory folders, which differ in the path it is given and, in memory, in the cleanup at its
 * end. Feature classes and tables are both made by one private method, which hands the new GDAL
 * dataset over to the store behind the returned table.
 */
#include "host/gdal/gdal_workspace.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>

#include <cpl_conv.h>
#include <cpl_vsi.h>

#include "host/gdal/buffered_files.h"
#include "host/gdal/geopackage_output.h"
#include "host/gdal/ogr_handles.h"
#include "host/gdal/ogr_table.h"
#include "host/gdal/raster/gdal_raster.h"
#include "host/gdal/workspace_files.h"
#include "util/error.h"

namespace quaro::host::gdal {

namespace fs = std::filesystem;

namespace {

OGRwkbGeometryType OgrGeometryType(GeometryType type) {
  switch (type) {
    case GeometryType::Point:
      return wkbPoint;
    case GeometryType::Multipoint:
      return wkbMultiPoint;
    case GeometryType::Polyline:
      return wkbLineString;
    default:
      return wkbPolygon;
  }
}

class ShapefileWorkspace : public IWorkspace {
 public:
  explicit ShapefileWorkspace(fs::path folder) : folder_(std::move(folder)) {}

  std::string Path() const override { return folder_.string(); }

  // Without a matching geometry field the class is made of polygons with a default spatial
  // reference. With an empty shapeFieldName each geometry field matches, so of two the later one
  // decides.
  FeatureClassPtr CreateFeatureClass(const std::string& name, const std::vector<FieldDef>& fields,
                                     const std::string& shapeFieldName) override {
    std::string base = DatasetBaseName(name, ".shp");
    FieldDef shape;
    shape.geometryType = GeometryType::Polygon;
    for (const FieldDef& field : fields)
      if (field.type == FieldType::Geometry && (shapeFieldName.empty() || field.name == shapeFieldName)) shape = field;
    auto created = Create(base, ".shp", OgrGeometryType(shape.geometryType), shape.spatialReference, fields);
    return std::dynamic_pointer_cast<IFeatureClass>(created);
  }

  // With wkbNone the driver writes a .dbf and no .shp, which is what makes it a plain table here.
  TablePtr CreateTable(const std::string& name, const std::vector<FieldDef>& fields) override {
    return Create(DatasetBaseName(name, ".dbf"), ".dbf", wkbNone, {}, fields);
  }

  std::vector<DatasetName> Datasets() const override { return ListDatasets(folder_); }

  FeatureClassPtr OpenFeatureClass(const std::string& name) override {
    fs::path path = folder_ / (DatasetBaseName(name, ".shp") + ".shp");
    if (!fs::exists(path)) throw Error(errc::kFileNotFound, kErrorSource, "No feature class " + name + " in " + Path());
    return gdal::OpenFeatureClass(path.string());
  }

  // A feature class can be read as a table too: "roads" is looked for as roads.dbf first and then
  // as roads.shp.
  TablePtr OpenTable(const std::string& name) override {
    std::string base = DatasetBaseName(name, ".dbf");
    for (const char* extension : {".dbf", ".shp"}) {
      fs::path path = folder_ / (base + extension);
      if (fs::exists(path)) return gdal::OpenTable(path.string());
    }
    throw Error(errc::kFileNotFound, kErrorSource, "No table " + name + " in " + Path());
  }

  // Rasters have their own set of files and leave early. For the rest, a count of 0 removed files
  // means that there was no such dataset, which is reported as an error.
  void DeleteDataset(const DatasetName& dataset) override {
    if (dataset.type == DatasetType::Raster) {
      DeleteRasterFiles(folder_, dataset.name);
      return;
    }
    if (DeleteShapefileFiles(folder_, DatasetBaseName(dataset.name, ".shp")) == 0)
      throw Error(errc::kFileNotFound, kErrorSource, "No dataset " + dataset.name + " in " + Path());
  }

 private:
  // The name is checked before GDAL is called, so an existing dataset is refused and not
  // overwritten. The base name serves both as the file's name and as the layer's.
  TablePtr Create(const std::string& base, const char* extension, OGRwkbGeometryType type,
                  const SpatialReference& reference, const std::vector<FieldDef>& fields) {
    if (base.empty()) throw Error(errc::kInvalidProcedureCall, kErrorSource, "A dataset needs a name");
    if (ShapefileExists(folder_, base))
      throw Error(errc::kFileAlreadyExists, kErrorSource, "A dataset named " + base + " exists in " + Path());
    EnsureGdalRegistered();
    GDALDriverH driver = GDALGetDriverByName("ESRI Shapefile");
    std::string path = (folder_ / (base + extension)).string();
    // Clears what an earlier call left, so that the error raised below tells of this creation.
    CPLErrorReset();
    GdalDatasetPtr dataset(GDALCreate(driver, path.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
    if (!dataset) ThrowGdalError("Cannot create " + path);
    OgrSrsPtr srs = SpatialReferenceToOgr(reference);
    const char* options[] = {"ENCODING=UTF-8", nullptr};
    OGRLayerH layer = GDALDatasetCreateLayer(dataset.get(), base.c_str(), srs.get(), type, const_cast<char**>(options));
    if (!layer) ThrowGdalError("Cannot create " + path);
    // The store takes the dataset over here, and the local pointer must not be used afterwards.
    // The layer handle belongs to that dataset and lives no longer than it.
    auto store = OgrStore::Adopt(std::move(dataset), layer, path);
    // The object id and the shape aren't attribute columns of the .dbf: the layer has them from
    // its feature ids and its geometry type.
    for (const FieldDef& field : fields)
      if (field.type != FieldType::ObjectId && field.type != FieldType::Geometry) store->AddField(field);
    return MakeOgrTable(std::move(store));
  }

  fs::path folder_;
};

class MemoryShapefileWorkspace final : public ShapefileWorkspace {
 public:
  using ShapefileWorkspace::ShapefileWorkspace;
  // The base class, and folder_ with it, is still whole while this body runs, so Path() gives the
  // right folder. Files in it are gone afterwards, so a result has to be saved before the
  // workspace is let go.
  ~MemoryShapefileWorkspace() override { VSIRmdirRecursive(Path().c_str()); }
};

class GdalRasterWorkspace : public IRasterWorkspace {
 public:
  explicit GdalRasterWorkspace(fs::path folder) : folder_(std::move(folder)) {}

  std::string Path() const override { return folder_.string(); }
  // An empty path from the search means that no raster was found; it is turned into an error here,
  // before GDAL is asked to open it.
  RasterPtr OpenRasterDataset(const std::string& name) override {
    fs::path path = FindRasterPath(folder_, name);
    if (path.empty()) throw Error(errc::kFileNotFound, kErrorSource, "No raster " + name + " in " + Path());
    return OpenGdalRaster(path.string());
  }
  void DeleteRasterDataset(const std::string& name) override { DeleteRasterFiles(folder_, name); }

 private:
  fs::path folder_;
};

// The error code keeps is_directory from throwing, so an empty name, a plain file and an
// unreadable path all end in the same path-not-found error.
fs::path ExistingFolder(const std::string& folder) {
  std::error_code error;
  if (folder.empty() || !fs::is_directory(folder, error))
    throw Error(errc::kPathNotFound, kErrorSource, "The folder " + folder + " does not exist");
  return fs::path(folder);
}

}  // namespace

std::unique_ptr<IWorkspace> OpenMemoryWorkspace() {
  EnsureGdalRegistered();
  // GDAL numbers its temporary names itself; only the name part is used.
  const std::string name = CPLGetFilename(CPLGenerateTempFilename("quaro_output"));
  return std::make_unique<MemoryShapefileWorkspace>(fs::path("/vsimem") / name);
}

// The folder is checked as a plain path, before the prefix goes on, because std::filesystem knows
// nothing of GDAL's prefixes. It is made absolute so that the prefixed path doesn't depend on the
// working directory.
std::unique_ptr<IWorkspace> OpenBufferedWorkspace(const std::string& folder) {
  EnsureGdalRegistered();
  return std::make_unique<ShapefileWorkspace>(BufferedFilesPrefix() + fs::absolute(ExistingFolder(folder)).string());
}

std::unique_ptr<IWorkspace> GdalWorkspaceFactory::OpenFromFile(const std::string& folder) {
  return std::make_unique<ShapefileWorkspace>(ExistingFolder(folder));
}

std::unique_ptr<IRasterWorkspace> GdalWorkspaceFactory::OpenRasterWorkspace(const std::string& folder) {
  return std::make_unique<GdalRasterWorkspace>(ExistingFolder(folder));
}

// The extension is checked first because opening the output creates a file that isn't there: a
// path such as out.shp is refused before anything is written.
std::unique_ptr<IOutputContainer> GdalWorkspaceFactory::OpenOutputContainer(const std::string& path) {
  if (!IsGeoPackagePath(path))
    throw Error(errc::kInvalidProcedureCall, kErrorSource, path + " names no GeoPackage (.gpkg)");
  return OpenGeoPackageOutput(path);
}

void GdalWorkspaceFactory::PutStagedTablesInPlace(const std::string& path, const std::vector<StagedTable>& tables) {
  PutGeoPackageTablesInPlace(path, tables);
}

void GdalWorkspaceFactory::DropStagedTables(const std::string& path, const std::vector<std::string>& staged,
                                            bool madeByTheRun) {
  DropGeoPackageTables(path, staged, madeByTheRun);
}

}  // namespace quaro::host::gdal
