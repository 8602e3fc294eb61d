/*
 * Opens rasters for reading and turns GDAL's failures into errors that carry its own message.
 */
#include "host/gdal/raster/gdal_open.h"

#include <cpl_error.h>

#include "util/error.h"

namespace quaro::host::gdal {

std::string LastGdalMessage(const std::string& fallback) {
  const char* message = CPLGetLastErrorMsg();
  return message && *message ? std::string(message) : fallback;
}

void RegisterGdalDrivers() {
  // A static's initializer runs once, even when several threads arrive together.
  static const bool registered = [] {
    GDALAllRegister();
    return true;
  }();
  (void)registered;
}

GdalDatasetPtr OpenRasterReadOnly(const std::string& path) {
  RegisterGdalDrivers();
  // Clears older messages, so a file that opens but has no bands doesn't report an earlier
  // failure.
  CPLErrorReset();
  GdalDatasetPtr dataset(GDALOpenEx(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
  if (!dataset || GDALGetRasterCount(dataset.get()) < 1)
    throw Error(errc::kFileNotFound, kErrorSource,
                LastGdalMessage("Not a raster dataset") + " (" + path + ")");
  return dataset;
}

}  // namespace quaro::host::gdal
