/*
 * Reads everything the host needs to know about a raster on disk in one go, when the object is
 * built. The constructor opens the file, copies name, layout, reference and first-band properties
 * into members, and keeps no handle. The attribute table is the exception: it is read on first
 * request and then kept. Passes that need cells open the path again.
 */
#include "host/gdal/raster/gdal_raster_dataset.h"

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>

#include <gdal.h>

#include "host/gdal/raster/dataset_files.h"
#include "host/gdal/raster/gdal_open.h"
#include "host/gdal/raster/gdal_raster.h"
#include "host/gdal/raster/grid_orientation.h"
#include "host/gdal/raster/projection_file.h"
#include "host/gdal/raster/raster_attribute_table.h"
#include "host/gdal/raster/raster_spatial_reference.h"
#include "util/error.h"

namespace quaro::host::gdal {
namespace {

bool IsIntegerType(GDALDataType type) {
  // GDAL also counts its complex integer types as integers, so these have to be excluded
  // separately.
  return GDALDataTypeIsInteger(type) && !GDALDataTypeIsComplex(type);
}

// The largest value of the band's integer type; nullopt for real cells.
std::optional<double> LargestValueOf(GDALRasterBandH band) {
  switch (GDALGetRasterDataType(band)) {
    case GDT_Byte: {
      // GDAL before 3.7 marks signed bytes in the band's metadata.
      const char* pixelType = GDALGetMetadataItem(band, "PIXELTYPE", "IMAGE_STRUCTURE");
      // Such a band holds at most 127, where an ordinary byte band holds up to 255.
      if (pixelType && std::string(pixelType) == "SIGNEDBYTE") return std::numeric_limits<std::int8_t>::max();
      return std::numeric_limits<std::uint8_t>::max();
    }
    case GDT_UInt16:
      return std::numeric_limits<std::uint16_t>::max();
    case GDT_Int16:
      return std::numeric_limits<std::int16_t>::max();
    case GDT_UInt32:
      return std::numeric_limits<std::uint32_t>::max();
    case GDT_Int32:
      return std::numeric_limits<std::int32_t>::max();
    case GDT_UInt64:
      return static_cast<double>(std::numeric_limits<std::uint64_t>::max());
    case GDT_Int64:
      return static_cast<double>(std::numeric_limits<std::int64_t>::max());
    default:
      return std::nullopt;
  }
}

// A GRID is a folder; a file-based raster is named without its extension.
std::string DatasetName(const std::filesystem::path& path) {
  // Dots in a folder name are part of the name: the folder "cover.v2" stays "cover.v2", while the
  // file "cover.tif" becomes "cover".
  if (std::filesystem::is_directory(path)) return path.filename().string();
  return path.stem().string();
}

}  // namespace

GdalRasterDataset::GdalRasterDataset(std::string path) : path_(std::move(path)) {
  GdalDatasetPtr dataset = OpenRasterReadOnly(path_);
  std::filesystem::path fsPath(path_);
  name_ = DatasetName(fsPath);
  files_ = DatasetFileList(dataset.get());
  workspace_ = fsPath.parent_path().string();

  // Raises an error for a rotated grid or one without a cell size, so no object exists for a
  // raster the passes can't work on.
  const NorthUpLayout layout = ReadNorthUpLayout(dataset.get(), path_);
  grid_ = layout.grid;
  order_ = layout.order;

  if (const char* wkt = GDALGetProjectionRef(dataset.get())) spatialReference_ = SpatialReferenceFromWkt(wkt);
  // Runs after files_ is filled, since it looks for a projection file in that list, and only when
  // GDAL itself gave no usable reference.
  if (spatialReference_.IsUnknown())
    if (const auto prj = ProjectionFileAmong(files_)) RefuseProjectionFile(*prj);

  // Type, no-data value and block size all come from band 1; further bands are not looked at.
  GDALRasterBandH band = GDALGetRasterBand(dataset.get(), 1);
  int hasNoData = 0;
  double noData = GDALGetRasterNoDataValue(band, &hasNoData);
  // GDAL returns a number even when the band has no no-data value. Without this flag, that number
  // would turn real cells into no data.
  if (hasNoData) noData_ = noData;
  integerValued_ = IsIntegerType(GDALGetRasterDataType(band));
  largestValue_ = LargestValueOf(band);
  GDALGetBlockSize(band, &blockWidth_, &blockHeight_);
}

TablePtr GdalRasterDataset::AttributeTable() {
  // A separate flag, because a null table is also a valid answer and must not cause another read.
  // If reading raises an error the flag stays false, and the next call tries again.
  if (!attributeTableRead_) {
    attributeTable_ = ReadAttributeTable(path_);
    attributeTableRead_ = true;
  }
  return attributeTable_;
}

RasterPtr OpenGdalRaster(const std::string& path) { return std::make_shared<GdalRasterDataset>(path); }

}  // namespace quaro::host::gdal
