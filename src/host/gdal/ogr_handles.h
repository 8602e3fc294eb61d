#pragma once

// Owning handles for the OGR objects the vector code opens, and GDAL's
// errors turned into quaro::Error.

#include <memory>
#include <string>
#include <type_traits>

#include <gdal.h>
#include <cpl_conv.h>
#include <cpl_error.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

#include "host/geometry.h"

namespace quaro::host::gdal {

struct OgrDatasetCloser {
  void operator()(GDALDatasetH dataset) const { GDALClose(dataset); }
};
struct OgrFeatureDestroyer {
  void operator()(OGRFeatureH feature) const { OGR_F_Destroy(feature); }
};
struct OgrGeometryDestroyer {
  void operator()(OGRGeometryH geometry) const { OGR_G_DestroyGeometry(geometry); }
};
struct OgrFieldDefnDestroyer {
  void operator()(OGRFieldDefnH field) const { OGR_Fld_Destroy(field); }
};
struct OgrSrsReleaser {
  void operator()(OGRSpatialReferenceH srs) const { OSRRelease(srs); }
};

using OgrDatasetPtr = std::unique_ptr<std::remove_pointer_t<GDALDatasetH>, OgrDatasetCloser>;
using OgrFeaturePtr = std::unique_ptr<std::remove_pointer_t<OGRFeatureH>, OgrFeatureDestroyer>;
using OgrGeometryPtr = std::unique_ptr<std::remove_pointer_t<OGRGeometryH>, OgrGeometryDestroyer>;
using OgrFieldDefnPtr = std::unique_ptr<std::remove_pointer_t<OGRFieldDefnH>, OgrFieldDefnDestroyer>;
using OgrSrsPtr = std::unique_ptr<std::remove_pointer_t<OGRSpatialReferenceH>, OgrSrsReleaser>;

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
OgrDatasetPtr OpenVectorDataset(const std::string& path, bool update);

// Geometry between OGR and the contract's well-known binary.
Geometry GeometryFromOgr(OGRGeometryH geometry);
OgrGeometryPtr GeometryToOgr(const Geometry& geometry);

}  // namespace quaro::host::gdal
