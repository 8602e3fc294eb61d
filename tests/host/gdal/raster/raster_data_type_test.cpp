// The largest value a raster's cell type holds, as the host reports it.

#include <gdal.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "host/gdal/gdal_handles.h"
#include "host/gdal/raster/gdal_raster.h"
#include "support/temp_dir.h"

namespace quaro::test {
namespace {

// A 2 x 2 GeoTIFF of the type, with one GDAL creation option or none.
std::string WriteTiff(const TempDir& dir, const std::string& name, GDALDataType type, const char* option = nullptr) {
  const std::string path = (dir / name).string();
  // GDAL reads the list up to its first null, so a null option makes an empty list and the second
  // slot ends a list of one.
  char* options[] = {const_cast<char*>(option), nullptr};
  host::gdal::GdalDatasetPtr dataset(GDALCreate(GDALGetDriverByName("GTiff"), path.c_str(), 2, 2, 1, type, options));
  double transform[6] = {0, 1, 0, 2, 0, -1};
  GDALSetGeoTransform(dataset.get(), transform);
  return path;
}

TEST(RasterDataType, LargestCellValueFollowsTheCellType) {
  GDALAllRegister();
  TempDir dir;
  struct Case {
    const char* name;
    GDALDataType type;
    // GDAL_Byte alone does not settle the limit: the first two cases share that type, and only the
    // creation option moves the expected value from 255 to 127.
    const char* option;
    // Empty means the raster must report no largest value, as expected for floating-point cells.
    std::optional<double> largest;
  } cases[] = {
      {"byte.tif", GDT_Byte, nullptr, 255},
      {"signed_byte.tif", GDT_Byte, "PIXELTYPE=SIGNEDBYTE", 127},
      {"uint16.tif", GDT_UInt16, nullptr, 65535},
      {"int16.tif", GDT_Int16, nullptr, 32767},
      {"uint32.tif", GDT_UInt32, nullptr, 4294967295.0},
      {"int32.tif", GDT_Int32, nullptr, 2147483647.0},
      {"float32.tif", GDT_Float32, nullptr, std::nullopt},
  };
  for (const Case& c : cases) {
    // Adds the case's name to a failure, since all cases share the one assertion below.
    SCOPED_TRACE(c.name);
    auto raster = host::gdal::OpenGdalRaster(WriteTiff(dir, c.name, c.type, c.option));
    EXPECT_EQ(raster->LargestCellValue(), c.largest);
  }
}

}  // namespace
}  // namespace quaro::test
