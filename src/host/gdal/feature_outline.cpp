#include "host/gdal/feature_outline.h"

#include <ogr_api.h>

#include "host/gdal/gdal_handles.h"
#include "host/gdal/geos_handles.h"
#include "util/error.h"

namespace quaro::host::gdal {

FeatureOutline OutlineOf(const Row& row, int keyPosition) {
  FeatureOutline outline{row.Oid(), !row.Shape().IsEmpty(), row.Shape().GetEnvelope()};
  outline.keyMissing = keyPosition >= 0 && keyPosition < row.FieldCount() && IsMissingKey(row.Get(keyPosition));
  if (outline.hasShape) outline.hasArea = CoversArea(row.Shape());
  return outline;
}

bool CoversArea(const Geometry& shape) {
  const std::vector<std::uint8_t>& wkb = shape.Wkb();
  OGRGeometryH read = nullptr;
  if (OGR_G_CreateFromWkb(wkb.data(), nullptr, &read, static_cast<int>(wkb.size())) != OGRERR_NONE) return true;
  const OgrGeometryPtr geometry(read);
  // The exterior rings less the holes: more than nothing means an area.
  if (OGR_G_Area(geometry.get()) > 0) return true;
  // Rings that cancel or that hold nothing: the repaired polygon tells.
  try {
    GeosContext context;
    const GeomPtr polygon = ReadPolygon(context, shape, {});
    double area = 0;
    return polygon && GEOSArea_r(context.Handle(), polygon.get(), &area) == 1 && area > 0;
  } catch (const Error&) {
    return true;
  }
}

}  // namespace quaro::host::gdal
