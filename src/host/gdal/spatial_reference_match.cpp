#include "host/gdal/spatial_reference_match.h"

#include <string>

#include "host/gdal/ogr_handles.h"

namespace quaro::host::gdal {
namespace {

// The system a WKT defines, or none. PROJ's WKT reader recognises the ESRI
// dialect of a .prj and maps its names ("D_North_American_1983",
// "Albers") onto the OGC ones, so both wordings of a system read alike.
// Only WKT is taken: a definition is never looked up as a file or a URL.
OgrSrsPtr Parse(const std::string& wkt) {
  if (wkt.empty()) return nullptr;
  OgrSrsPtr srs(OSRNewSpatialReference(nullptr));
  std::string text = wkt;
  char* cursor = text.data();
  QuietGdalErrors quiet;
  if (OSRImportFromWkt(srs.get(), &cursor) != OGRERR_NONE) {
    CPLErrorReset();  // not to be taken for the cause of a later failure
    return nullptr;
  }
  return srs;
}

}  // namespace

bool SameSpatialReference(const SpatialReference& a, const SpatialReference& b) {
  if (a.IsUnknown() || b.IsUnknown()) return a.IsUnknown() && b.IsUnknown();
  const OgrSrsPtr first = Parse(a.wkt);
  const OgrSrsPtr second = Parse(b.wkt);
  if (!first || !second) return (!a.wkt.empty() && a.wkt == b.wkt) || (!a.name.empty() && a.name == b.name);
  // The axis order a dataset stores its coordinates in is not part of the
  // system: a layer read in GIS order matches its EPSG definition.
  const char* const options[] = {"IGNORE_DATA_AXIS_TO_SRS_AXIS_MAPPING=YES", nullptr};
  return OSRIsSameEx(first.get(), second.get(), options) != 0;
}

}  // namespace quaro::host::gdal
