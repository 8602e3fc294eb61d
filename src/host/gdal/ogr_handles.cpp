#include "host/gdal/ogr_handles.h"

#include <cpl_error.h>

#include "util/error.h"

namespace quaro::host::gdal {

void EnsureGdalRegistered() {
  if (GDALGetDriverCount() == 0 || !GDALGetDriverByName("ESRI Shapefile")) GDALAllRegister();
}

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

OgrDatasetPtr OpenVectorDataset(const std::string& path, bool update) {
  EnsureGdalRegistered();
  QuietGdalErrors quiet;
  CPLErrorReset();
  unsigned flags = GDAL_OF_VECTOR | (update ? GDAL_OF_UPDATE : GDAL_OF_READONLY);
  OgrDatasetPtr dataset(GDALOpenEx(path.c_str(), flags, nullptr, nullptr, nullptr));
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
