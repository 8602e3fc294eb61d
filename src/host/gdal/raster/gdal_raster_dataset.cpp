#include "host/gdal/raster/gdal_raster_dataset.h"

#include <cmath>
#include <filesystem>

#include <gdal.h>

#include "host/gdal/raster/dataset_files.h"
#include "host/gdal/raster/gdal_handles.h"
#include "host/gdal/raster/gdal_raster.h"
#include "host/gdal/raster/raster_attribute_table.h"
#include "host/gdal/raster/raster_spatial_reference.h"
#include "util/error.h"

namespace quaro::host::gdal {
namespace {

bool IsIntegerType(GDALDataType type) {
  return GDALDataTypeIsInteger(type) && !GDALDataTypeIsComplex(type);
}

// A GRID is a folder; a file-based raster is named without its extension.
std::string DatasetName(const std::filesystem::path& path) {
  if (std::filesystem::is_directory(path)) return path.filename().string();
  return path.stem().string();
}

}  // namespace

GdalRasterDataset::GdalRasterDataset(std::string path) : path_(std::move(path)) {
  DatasetHandle dataset = OpenRasterReadOnly(path_);
  std::filesystem::path fsPath(path_);
  name_ = DatasetName(fsPath);
  files_ = DatasetFileList(dataset.get());
  workspace_ = fsPath.parent_path().string();

  double transform[6] = {0, 1, 0, 0, 0, -1};
  GDALGetGeoTransform(dataset.get(), transform);
  if (transform[2] != 0 || transform[4] != 0)
    throw Error(errc::kInvalidProcedureCall, kErrorSource, "Rotated rasters are not supported (" + path_ + ")");
  grid_.columns = GDALGetRasterXSize(dataset.get());
  grid_.rows = GDALGetRasterYSize(dataset.get());
  grid_.cellWidth = std::fabs(transform[1]);
  grid_.cellHeight = std::fabs(transform[5]);
  // Keep the upper-left corner whichever way the file stores its rows.
  grid_.originX = transform[1] > 0 ? transform[0] : transform[0] + transform[1] * grid_.columns;
  grid_.originY = transform[5] < 0 ? transform[3] : transform[3] + transform[5] * grid_.rows;

  if (const char* wkt = GDALGetProjectionRef(dataset.get())) spatialReference_ = SpatialReferenceFromWkt(wkt);

  GDALRasterBandH band = GDALGetRasterBand(dataset.get(), 1);
  int hasNoData = 0;
  double noData = GDALGetRasterNoDataValue(band, &hasNoData);
  if (hasNoData) noData_ = noData;
  integerValued_ = IsIntegerType(GDALGetRasterDataType(band));
  GDALGetBlockSize(band, &blockWidth_, &blockHeight_);
}

TablePtr GdalRasterDataset::AttributeTable() {
  if (!attributeTableRead_) {
    attributeTable_ = ReadAttributeTable(path_);
    attributeTableRead_ = true;
  }
  return attributeTable_;
}

RasterPtr OpenGdalRaster(const std::string& path) { return std::make_shared<GdalRasterDataset>(path); }

}  // namespace quaro::host::gdal
