#include "host/gdal/ogr_handles.h"

#include "host/gdal/raster/gdal_open.h"

#include <cmath>
#include <limits>

#include <cpl_error.h>

#include "util/error.h"

namespace quaro::host::gdal {

namespace {

// OGR's envelope passes over a NaN anywhere but at the first point.
bool HasNaN(OGRGeometryH geometry) {
  const int parts = OGR_G_GetGeometryCount(geometry);
  for (int i = 0; i < parts; ++i)
    if (HasNaN(OGR_G_GetGeometryRef(geometry, i))) return true;
  const int points = OGR_G_GetPointCount(geometry);
  for (int i = 0; i < points; ++i)
    if (std::isnan(OGR_G_GetX(geometry, i)) || std::isnan(OGR_G_GetY(geometry, i))) return true;
  return false;
}

}  // namespace

// Through the raster side's once-only registration: GDALAllRegister is not
// safe on two threads at once.
void EnsureGdalRegistered() { RegisterGdalDrivers(); }

void ThrowGdalError(const std::string& context) {
  std::string message = context;
  const char* last = CPLGetLastErrorMsg();
  if (last && *last) message += std::string(": ") + last;
  CPLErrorReset();
  throw Error(errc::kHost, kErrorSource, message);
}

void CheckOgr(OGRErr result, const std::string& context) {
  if (result != OGRERR_NONE) ThrowGdalError(context);
}

GdalDatasetPtr OpenVectorDataset(const std::string& path, bool update) {
  EnsureGdalRegistered();
  QuietGdalErrors quiet;
  CPLErrorReset();
  unsigned flags = GDAL_OF_VECTOR | (update ? GDAL_OF_UPDATE : GDAL_OF_READONLY);
  GdalDatasetPtr dataset(GDALOpenEx(path.c_str(), flags, nullptr, nullptr, nullptr));
  if (!dataset) ThrowGdalError("Cannot open " + path);
  return dataset;
}

Geometry GeometryFromOgr(OGRGeometryH geometry) {
  if (!geometry || OGR_G_IsEmpty(geometry)) return {};
  std::vector<std::uint8_t> wkb(static_cast<std::size_t>(OGR_G_WkbSize(geometry)));
  // The traditional form: GEOS reads its Z flag, which the ISO codes of
  // some GEOS versions are not.
  CheckOgr(OGR_G_ExportToWkb(geometry, wkbNDR, wkb.data()), "Cannot export a geometry");
  OGREnvelope ogr;
  OGR_G_GetEnvelope(geometry, &ogr);
  // A coordinate that is not a number makes the whole envelope none, so
  // that whoever checks the envelope sees it.
  if (HasNaN(geometry)) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return Geometry(std::move(wkb), Envelope{nan, nan, nan, nan});
  }
  return Geometry(std::move(wkb), Envelope{ogr.MinX, ogr.MinY, ogr.MaxX, ogr.MaxY});
}

OgrGeometryPtr GeometryToOgr(const Geometry& geometry) {
  if (geometry.IsEmpty()) return nullptr;
  OGRGeometryH raw = nullptr;
  auto* bytes = const_cast<std::uint8_t*>(geometry.Wkb().data());
  CheckOgr(OGR_G_CreateFromWkb(bytes, nullptr, &raw, static_cast<int>(geometry.Wkb().size())),
           "Cannot read a geometry");
  return OgrGeometryPtr(raw);
}

}  // namespace quaro::host::gdal
