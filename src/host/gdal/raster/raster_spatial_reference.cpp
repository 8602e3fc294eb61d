/*
 * Describes a coordinate system, given as WKT or as an OGR handle, in the host's terms.
 * SpatialReferenceFromWkt parses the text and passes the handle to DescribeSpatialReference, which
 * fills in the linear unit before UnitsOf classifies it by its length in metres.
 */
#include "host/gdal/raster/raster_spatial_reference.h"

#include <cmath>

#include "host/gdal/gdal_handles.h"

namespace quaro::host::gdal {
namespace {

MapUnits UnitsOf(OGRSpatialReferenceH srs, double metres) {
  if (OSRIsGeographic(srs)) return MapUnits::DecimalDegrees;
  auto near = [metres](double value) { return std::fabs(metres - value) < 1e-6 * value; };
  if (near(1.0)) return MapUnits::Meters;
  // The US survey foot needs its own test: it differs from 0.3048 by about 6.1e-7, while the
  // tolerance there is about 3.0e-7.
  if (near(0.3048) || near(1200.0 / 3937.0)) return MapUnits::Feet;
  if (near(1000.0)) return MapUnits::Kilometers;
  if (near(0.9144)) return MapUnits::Yards;
  if (near(1609.344)) return MapUnits::Miles;
  return MapUnits::Unknown;
}

}  // namespace

void DescribeSpatialReference(OGRSpatialReferenceH srs, SpatialReference& reference) {
  if (const char* name = OSRGetName(srs)) reference.name = name;
  // OGR answers "metre" for a geographic system too; only a projected (or
  // local) one lays its cells out in a length.
  if (OSRIsProjected(srs) || OSRIsLocal(srs)) {
    char* unitName = nullptr;  // owned by the CRS
    reference.linearUnitMetres = OSRGetLinearUnits(srs, &unitName);
    if (unitName) reference.linearUnitName = unitName;
  }
  reference.units = UnitsOf(srs, reference.linearUnitMetres);
}

SpatialReference SpatialReferenceFromWkt(const std::string& wkt) {
  SpatialReference result;
  if (wkt.empty()) return result;
  result.wkt = wkt;
  OgrSrsPtr srs(OSRNewSpatialReference(nullptr));
  // Text that OGR cannot parse is still returned in wkt, with the other members at their defaults.
  if (OSRSetFromUserInput(srs.get(), wkt.c_str()) != OGRERR_NONE) return result;
  DescribeSpatialReference(srs.get(), result);
  return result;
}

}  // namespace quaro::host::gdal
