#include "host/gdal/raster/raster_spatial_reference.h"

#include <memory>

#include <ogr_srs_api.h>

namespace quaro::host::gdal {
namespace {

struct SrsDestroyer {
  void operator()(OGRSpatialReferenceH srs) const { OSRDestroySpatialReference(srs); }
};
using SrsHandle = std::unique_ptr<std::remove_pointer_t<OGRSpatialReferenceH>, SrsDestroyer>;

MapUnits LinearUnits(OGRSpatialReferenceH srs) {
  if (OSRIsGeographic(srs)) return MapUnits::DecimalDegrees;
  double toMetres = OSRGetLinearUnits(srs, nullptr);
  if (toMetres == 1.0) return MapUnits::Meters;
  if (toMetres > 0.3047 && toMetres < 0.3049) return MapUnits::Feet;  // international and US survey foot
  if (toMetres == 1000.0) return MapUnits::Kilometers;
  return MapUnits::Unknown;
}

}  // namespace

SpatialReference SpatialReferenceFromWkt(const std::string& wkt) {
  SpatialReference result;
  if (wkt.empty()) return result;
  result.wkt = wkt;
  SrsHandle srs(OSRNewSpatialReference(nullptr));
  if (OSRSetFromUserInput(srs.get(), wkt.c_str()) != OGRERR_NONE) return result;
  if (const char* name = OSRGetName(srs.get())) result.name = name;
  result.units = LinearUnits(srs.get());
  return result;
}

}  // namespace quaro::host::gdal
