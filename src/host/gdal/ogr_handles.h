#pragma once

// GDAL's errors turned into quaro::Error for the vector code, its opening
// of vector datasets, and geometry between OGR and the contract. The
// owning handles are in gdal_handles.h.

#include <string>

#include <cpl_error.h>
#include <gdal.h>
#include <ogr_api.h>

#include "host/gdal/gdal_handles.h"
#include "host/geometry.h"

namespace quaro::host::gdal {

// Keeps GDAL from printing errors on this thread while in scope: the
// caller turns them into quaro::Error with GDAL's message.
class QuietGdalErrors {
 public:
  QuietGdalErrors() { CPLPushErrorHandler(CPLQuietErrorHandler); }
  ~QuietGdalErrors() { CPLPopErrorHandler(); }
  QuietGdalErrors(const QuietGdalErrors&) = delete;
  QuietGdalErrors& operator=(const QuietGdalErrors&) = delete;
};

// Registers GDAL's drivers (GDAL makes repeated calls cheap).
void EnsureGdalRegistered();

// Raises quaro::Error: the context, then GDAL's last message when there is
// one ("Cannot open x.shp: No such file").
[[noreturn]] void ThrowGdalError(const std::string& context);
void CheckOgr(OGRErr result, const std::string& context);

// Opens a vector dataset; raises with GDAL's message when it can't.
GdalDatasetPtr OpenVectorDataset(const std::string& path, bool update);

// Geometry between OGR and the contract's well-known binary.
Geometry GeometryFromOgr(OGRGeometryH geometry);
OgrGeometryPtr GeometryToOgr(const Geometry& geometry);

}  // namespace quaro::host::gdal
