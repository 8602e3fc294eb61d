/*
 * Unpacks well-known binary through OGR into the rasterizer's flat polygon lists.
 * AppendWkbPolygons parses and owns the geometry, AppendGeometry walks down to its single
 * polygons, and AppendRing copies each ring's coordinates. One coordinate buffer serves all the
 * rings of a feature.
 */
#include "host/gdal/raster/wkb_rings.h"

#include <ogr_api.h>

#include "host/gdal/gdal_handles.h"
#include "util/error.h"

namespace quaro::host::gdal {

using tabulation::ZonePolygons;

namespace {

struct Coordinates {
  std::vector<double> xs, ys;
};

void AppendRing(OGRGeometryH ring, ZonePolygons& polygons, Coordinates& buffer) {
  const int count = OGR_G_GetPointCount(ring);
  if (count == 0) return;
  buffer.xs.resize(static_cast<std::size_t>(count));
  buffer.ys.resize(static_cast<std::size_t>(count));
  // The null array leaves Z out; xs and ys are filled as separate, tightly packed arrays.
  OGR_G_GetPoints(ring, buffer.xs.data(), sizeof(double), buffer.ys.data(), sizeof(double), nullptr, 0);
  polygons.AddRing(buffer.xs.data(), buffer.ys.data(), static_cast<std::size_t>(count));
}

// Parts are filled one by one (their union burns), as gdal_rasterize does.
std::size_t AppendGeometry(OGRGeometryH geometry, std::uint32_t zone, ZonePolygons& polygons, Coordinates& buffer) {
  // Flattening drops the Z and M flags, so such polygons take the same cases as flat ones.
  switch (wkbFlatten(OGR_G_GetGeometryType(geometry))) {
    case wkbPolygon: {
      polygons.BeginPolygon(zone);
      for (int i = 0; i < OGR_G_GetGeometryCount(geometry); ++i)
        AppendRing(OGR_G_GetGeometryRef(geometry, i), polygons, buffer);
      const std::size_t before = polygons.polygons.size();
      polygons.EndPolygon();
      // The polygon counts only if EndPolygon leaves the list's length unchanged.
      return polygons.polygons.size() == before ? 1 : 0;
    }
    case wkbMultiPolygon:
    case wkbGeometryCollection: {
      std::size_t added = 0;
      for (int i = 0; i < OGR_G_GetGeometryCount(geometry); ++i)
        added += AppendGeometry(OGR_G_GetGeometryRef(geometry, i), zone, polygons, buffer);
      // Collections may be nested; the sum covers all levels.
      return added;
    }
    default:
      throw Error(errc::kHost, kErrorSource, "Only polygons can be converted to a zone raster");
  }
}

}  // namespace

std::size_t AppendWkbPolygons(const std::vector<std::uint8_t>& wkb, std::uint32_t zone, ZonePolygons& polygons) {
  OGRGeometryH raw = nullptr;
  if (OGR_G_CreateFromWkb(wkb.data(), nullptr, &raw, static_cast<int>(wkb.size())) != OGRERR_NONE)
    throw Error(errc::kHost, kErrorSource, "A feature's shape could not be read");
  // Takes ownership at once, so the geometry is freed even if AppendGeometry throws.
  OgrGeometryPtr geometry(raw);
  Coordinates buffer;
  return AppendGeometry(geometry.get(), zone, polygons, buffer);
}

}  // namespace quaro::host::gdal
