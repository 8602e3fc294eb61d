#include "host/gdal/raster/wkb_rings.h"

#include <algorithm>

#include <ogr_api.h>

#include "host/gdal/gdal_handles.h"
#include "util/error.h"

namespace quaro::host::gdal {

using tabulation::PixelPoint;
using tabulation::PixelTransform;
using tabulation::ZonePolygon;

namespace {

void AppendRing(OGRGeometryH ring, const PixelTransform& toPixels, ZonePolygon& polygon, std::vector<double>& xs,
                std::vector<double>& ys) {
  const int count = OGR_G_GetPointCount(ring);
  if (count == 0) return;
  xs.resize(static_cast<std::size_t>(count));
  ys.resize(static_cast<std::size_t>(count));
  OGR_G_GetPoints(ring, xs.data(), sizeof(double), ys.data(), sizeof(double), nullptr, 0);
  double top = 0;
  for (int i = 0; i < count; ++i) {
    PixelPoint p = toPixels(xs[static_cast<std::size_t>(i)], ys[static_cast<std::size_t>(i)]);
    AppendVertex(polygon, p);
    top = i == 0 ? p.y : std::min(top, p.y);
  }
  polygon.ringTops.push_back(top);
  polygon.ringEnds.push_back(static_cast<std::uint32_t>(polygon.points.size()));
}

// Parts are filled one by one (their union burns), as gdal_rasterize does.
void AppendGeometry(OGRGeometryH geometry, const PixelTransform& toPixels, std::uint32_t zone,
                    std::vector<ZonePolygon>& polygons) {
  switch (wkbFlatten(OGR_G_GetGeometryType(geometry))) {
    case wkbPolygon: {
      std::vector<double> xs, ys;
      ZonePolygon polygon;
      polygon.zone = zone;
      for (int i = 0; i < OGR_G_GetGeometryCount(geometry); ++i)
        AppendRing(OGR_G_GetGeometryRef(geometry, i), toPixels, polygon, xs, ys);
      if (!polygon.points.empty()) polygons.push_back(std::move(polygon));
      return;
    }
    case wkbMultiPolygon:
    case wkbGeometryCollection:
      for (int i = 0; i < OGR_G_GetGeometryCount(geometry); ++i)
        AppendGeometry(OGR_G_GetGeometryRef(geometry, i), toPixels, zone, polygons);
      return;
    default:
      throw Error(errc::kHost, kErrorSource, "Only polygons can be converted to a zone raster");
  }
}

}  // namespace

void AppendWkbPolygons(const std::vector<std::uint8_t>& wkb, const PixelTransform& toPixels, std::uint32_t zone,
                       std::vector<ZonePolygon>& polygons) {
  OGRGeometryH raw = nullptr;
  if (OGR_G_CreateFromWkb(wkb.data(), nullptr, &raw, static_cast<int>(wkb.size())) != OGRERR_NONE)
    throw Error(errc::kHost, kErrorSource, "A feature's shape could not be read");
  OgrGeometryPtr geometry(raw);
  AppendGeometry(geometry.get(), toPixels, zone, polygons);
}

}  // namespace quaro::host::gdal
