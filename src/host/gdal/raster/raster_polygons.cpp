/*
 * Turns band 1 of a raster into a polygon shapefile and opens the result. PolygonizeRaster checks
 * the folder and the target, chooses the file to read and cleans up after a failure, while
 * Polygonize does the GDAL work on that file. An IsNullRaster is first written to a temporary
 * GeoTIFF beside the output; other rasters are read from their own path.
 */
#include "host/gdal/raster/raster_polygons.h"

#include <filesystem>

#include <gdal.h>
#include <gdal_alg.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

#include "host/gdal/gdal_handles.h"
#include "host/gdal/raster/gdal_open.h"
#include "host/gdal/raster/is_null_raster.h"
#include "util/error.h"

namespace quaro::host::gdal {
namespace {

constexpr const char* kMessage = "Converting the raster to polygons";

// Removes a temporary raster when the conversion is done, whatever happens.
class TemporaryRaster {
 public:
  explicit TemporaryRaster(std::string path) : path_(std::move(path)) {}
  ~TemporaryRaster() {
    // The file may be missing if writing it failed early, hence the test before deleting.
    if (GDALDriverH driver = GDALGetDriverByName("GTiff"); driver && std::filesystem::exists(path_))
      GDALDeleteDataset(driver, path_.c_str());
  }
  TemporaryRaster(const TemporaryRaster&) = delete;
  TemporaryRaster& operator=(const TemporaryRaster&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// GDAL's progress callback; no exception may cross it.
struct ProgressBridge {
  // Borrowed from the caller, so the bridge must not outlive that Progress.
  const Progress* progress;
  bool cancelled = false;
  static int Call(double fraction, const char*, void* data) {
    auto* self = static_cast<ProgressBridge*>(data);
    try {
      // An empty Progress is skipped and the run goes on.
      if (*self->progress && !(*self->progress)(fraction, kMessage)) self->cancelled = true;
    } catch (...) {
      // A callback that throws counts as a cancellation, so Polygonize raises kCancelled.
      self->cancelled = true;
    }
    return self->cancelled ? FALSE : TRUE;
  }
};

void Polygonize(const std::string& rasterPath, const std::string& shapefile, const std::string& name,
                const Progress& progress) {
  GdalDatasetPtr raster = OpenRasterReadOnly(rasterPath);
  GDALRasterBandH band = GDALGetRasterBand(raster.get(), 1);
  int hasNoData = 0;
  GDALGetRasterNoDataValue(band, &hasNoData);
  // The mask keeps no-data cells from making polygons; without a no-data value none is passed and
  // GDAL polygonizes every cell.
  GDALRasterBandH mask = hasNoData ? GDALGetMaskBand(band) : nullptr;

  GdalDatasetPtr output(GDALCreate(GDALGetDriverByName("ESRI Shapefile"), shapefile.c_str(), 0, 0, 0, GDT_Unknown,
                                   nullptr));
  if (!output) throw Error(errc::kPathFileAccess, kErrorSource, LastGdalMessage("Cannot create " + shapefile));
  OgrSrsPtr srs;
  if (const char* wkt = GDALGetProjectionRef(raster.get()); wkt && *wkt) {
    // When the raster has no projection, srs stays null and the layer gets no coordinate system.
    srs.reset(OSRNewSpatialReference(wkt));
  }
  OGRLayerH layer = GDALDatasetCreateLayer(output.get(), name.c_str(), srs.get(), wkbPolygon, nullptr);
  if (!layer) throw Error(errc::kPathFileAccess, kErrorSource, LastGdalMessage("Cannot create " + shapefile));
  OgrFieldDefnPtr field(OGR_Fld_Create("GRIDCODE", OFTInteger));
  OGRErr added = OGR_L_CreateField(layer, field.get(), TRUE);
  field.reset();
  if (added != OGRERR_NONE) throw Error(errc::kHost, kErrorSource, LastGdalMessage("Cannot add the GRIDCODE field"));

  ProgressBridge bridge{&progress};
  // The 0 is the index of GRIDCODE, the first field created; null options leave GDAL at
  // 4-connected cells.
  CPLErr result = GDALPolygonize(band, mask, layer, 0, nullptr, &ProgressBridge::Call, &bridge);
  // Tested before result, because GDAL also reports a failure when the callback stops it.
  if (bridge.cancelled) throw Error(errc::kCancelled, kErrorSource, "Cancelled by the user");
  if (result != CE_None) throw Error(errc::kHost, kErrorSource, LastGdalMessage("Converting to polygons failed"));
}

}  // namespace

FeatureClassPtr PolygonizeRaster(IRaster& input, const std::string& folder, const std::string& name,
                                 IWorkspaceFactory& workspaces, int threads, const Progress& progress) {
  namespace fs = std::filesystem;
  const std::string shapefile = (fs::path(folder) / (name + ".shp")).string();
  if (!fs::is_directory(folder)) throw Error(errc::kPathNotFound, kErrorSource, "The folder \"" + folder + "\" does not exist");
  // This test must stay outside the try block: the handler below deletes the shapefile, and would
  // otherwise delete the existing one.
  if (fs::exists(shapefile))
    throw Error(errc::kFileAlreadyExists, kErrorSource, "The shapefile \"" + shapefile + "\" already exists");
  RegisterGdalDrivers();
  try {
    if (auto* isNull = dynamic_cast<IsNullRaster*>(&input)) {
      TemporaryRaster cells((fs::path(folder) / (name + "_cells.tif")).string());
      // Writing the cells takes the first 30% of the progress and polygonizing the rest.
      isNull->Write(cells.Path(), threads, ScaledProgress(0.0, 0.3, progress));
      Polygonize(cells.Path(), shapefile, name, ScaledProgress(0.3, 1.0, progress));
    } else if (!input.Path().empty()) {
      Polygonize(input.Path(), shapefile, name, progress);
    } else {
      throw Error(errc::kHost, kErrorSource, "\"" + input.Name() + "\" is not a raster on disk");
    }
  } catch (...) {
    // Polygonize's datasets were closed while the exception unwound, so the partial shapefile can
    // be deleted with its companion files.
    if (GDALDriverH driver = GDALGetDriverByName("ESRI Shapefile"); driver && fs::exists(shapefile))
      GDALDeleteDataset(driver, shapefile.c_str());
    throw;
  }
  // Polygonize closed its output on return, which writes the shapefile out before it is opened
  // here.
  return workspaces.OpenFromFile(folder)->OpenFeatureClass(name);
}

}  // namespace quaro::host::gdal
