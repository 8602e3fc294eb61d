#pragma once

// Opening rasters through GDAL for the raster code: driver registration
// that is safe beside parallel opens, and GDAL's last message.

#include <string>

#include "host/gdal/gdal_handles.h"

namespace quaro::host::gdal {

// Registers GDAL's drivers once for the process, on whichever thread comes
// first while any other waits. GDALAllRegister rewrites the driver
// manager's state (its drivers.ini path, its driver order) without a lock,
// so it must never run on two threads at once nor beside an open: the
// raster code, whose workers open rasters in parallel, registers only here.
void RegisterGdalDrivers();

// Opens a raster read-only; raises an error naming the path when GDAL can't.
GdalDatasetPtr OpenRasterReadOnly(const std::string& path);

// The message of GDAL's last error, or the fallback when there is none.
std::string LastGdalMessage(const std::string& fallback);

}  // namespace quaro::host::gdal
