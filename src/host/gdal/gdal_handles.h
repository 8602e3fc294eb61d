#pragma once

// Owning handles for every GDAL and OGR object the host and the desktop
// open or create: each deleter is written here once. Header only, so that
// both the GDAL host's libraries and the desktop include it.

#include <memory>
#include <type_traits>

#include <cpl_conv.h>
#include <cpl_string.h>
#include <gdal.h>
#include <gdal_rat.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

namespace quaro::host::gdal {

struct GdalDatasetCloser {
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
// Spatial references are reference counted: a holder gives its reference up.
struct OgrSrsReleaser {
  void operator()(OGRSpatialReferenceH srs) const { OSRRelease(srs); }
};
struct RasterAttributeTableDestroyer {
  void operator()(GDALRasterAttributeTableH table) const { GDALDestroyRasterAttributeTable(table); }
};
// A list of strings GDAL made (CSL), the strings with it.
struct StringListDestroyer {
  void operator()(char** list) const { CSLDestroy(list); }
};
// Memory GDAL allocated for the caller (exported WKT and the like).
struct CplFreer {
  void operator()(void* memory) const { CPLFree(memory); }
};

using GdalDatasetPtr = std::unique_ptr<std::remove_pointer_t<GDALDatasetH>, GdalDatasetCloser>;
using OgrFeaturePtr = std::unique_ptr<std::remove_pointer_t<OGRFeatureH>, OgrFeatureDestroyer>;
using OgrGeometryPtr = std::unique_ptr<std::remove_pointer_t<OGRGeometryH>, OgrGeometryDestroyer>;
using OgrFieldDefnPtr = std::unique_ptr<std::remove_pointer_t<OGRFieldDefnH>, OgrFieldDefnDestroyer>;
using OgrSrsPtr = std::unique_ptr<std::remove_pointer_t<OGRSpatialReferenceH>, OgrSrsReleaser>;
using RasterAttributeTablePtr =
    std::unique_ptr<std::remove_pointer_t<GDALRasterAttributeTableH>, RasterAttributeTableDestroyer>;
using StringListPtr = std::unique_ptr<char*, StringListDestroyer>;
using CplStringPtr = std::unique_ptr<char, CplFreer>;

}  // namespace quaro::host::gdal
