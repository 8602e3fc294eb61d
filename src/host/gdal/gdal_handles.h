#pragma once

// Owning handles for the GDAL objects the raster code opens.

#include <memory>
#include <string>

#include <gdal.h>

namespace quaro::host::gdal {

struct DatasetCloser {
  void operator()(GDALDatasetH dataset) const {
    if (dataset) GDALClose(dataset);
  }
};
using DatasetHandle = std::unique_ptr<std::remove_pointer_t<GDALDatasetH>, DatasetCloser>;

// Registers GDAL's drivers once for the process, on whichever thread comes
// first while any other waits. GDALAllRegister rewrites the driver
// manager's state (its drivers.ini path, its driver order) without a lock,
// so it must never run on two threads at once nor beside an open: the
// raster code, whose workers open rasters in parallel, registers only here.
void RegisterGdalDrivers();

// Opens a raster read-only; raises an error naming the path when GDAL can't.
DatasetHandle OpenRasterReadOnly(const std::string& path);

// The message of GDAL's last error, or the fallback when there is none.
std::string LastGdalMessage(const std::string& fallback);

}  // namespace quaro::host::gdal
