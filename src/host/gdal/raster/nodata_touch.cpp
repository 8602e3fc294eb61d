#include "host/gdal/raster/nodata_touch.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include <ogr_api.h>

#include "host/gdal/gdal_handles.h"
#include "host/gdal/raster/class_window_reader.h"
#include "host/gdal/raster/tabulation_bridge.h"
#include "tabulation/nodata_touch_search.h"
#include "tabulation/window_plan.h"
#include "util/error.h"

namespace quaro::host::gdal {
namespace {

constexpr const char* kReading = "Reading features";
constexpr const char* kSearching = "Finding features on no-data cells";

using tabulation::Grid;
using tabulation::PixelPoint;
using tabulation::PixelTransform;
using tabulation::TouchPolygons;
using tabulation::ZonePolygon;

void AppendRing(OGRGeometryH ring, const PixelTransform& toPixels, ZonePolygon& polygon,
                std::vector<PixelPoint>& world) {
  const int count = OGR_G_GetPointCount(ring);
  if (count == 0) return;
  double top = 0;
  for (int i = 0; i < count; ++i) {
    const PixelPoint w{OGR_G_GetX(ring, i), OGR_G_GetY(ring, i)};
    const PixelPoint p = toPixels(w.x, w.y);
    AppendVertex(polygon, p);
    world.push_back(w);
    top = i == 0 ? p.y : std::min(top, p.y);
  }
  polygon.ringTops.push_back(top);
  polygon.ringEnds.push_back(static_cast<std::uint32_t>(polygon.points.size()));
}

void AppendGeometry(OGRGeometryH geometry, const PixelTransform& toPixels, std::uint32_t feature,
                    TouchPolygons& polygons) {
  switch (wkbFlatten(OGR_G_GetGeometryType(geometry))) {
    case wkbPolygon: {
      ZonePolygon polygon;
      polygon.zone = feature;
      std::vector<PixelPoint> world;
      for (int i = 0; i < OGR_G_GetGeometryCount(geometry); ++i)
        AppendRing(OGR_G_GetGeometryRef(geometry, i), toPixels, polygon, world);
      if (polygon.points.empty()) return;
      polygons.pixels.polygons.push_back(std::move(polygon));
      polygons.world.push_back(std::move(world));
      return;
    }
    case wkbMultiPolygon:
    case wkbGeometryCollection:
      for (int i = 0; i < OGR_G_GetGeometryCount(geometry); ++i)
        AppendGeometry(OGR_G_GetGeometryRef(geometry, i), toPixels, feature, polygons);
      return;
    default:
      throw Error(errc::kHost, kErrorSource, "Only polygons can be tested against no-data cells");
  }
}

TouchPolygons ReadPolygons(IFeatureClass& features, const Grid& grid, std::vector<std::int64_t>& oids,
                           const Progress& progress) {
  TouchPolygons polygons;
  polygons.pixels.grid = grid;
  const PixelTransform toPixels(grid);
  const double total = std::max<double>(1, static_cast<double>(features.FeatureCount()));
  auto cursor = features.Search();
  for (const Row* row = cursor->Next(); row; row = cursor->Next()) {
    if (oids.size() % 1024 == 1023) CheckProgress(progress, std::min(1.0, oids.size() / total), kReading);
    const std::uint32_t feature = static_cast<std::uint32_t>(oids.size());
    oids.push_back(row->Oid());
    const std::vector<std::uint8_t>& wkb = row->Shape().Wkb();
    if (row->Shape().IsEmpty()) continue;
    OGRGeometryH raw = nullptr;
    if (OGR_G_CreateFromWkb(wkb.data(), nullptr, &raw, static_cast<int>(wkb.size())) != OGRERR_NONE)
      throw Error(errc::kHost, kErrorSource, "A feature's shape could not be read");
    OgrGeometryPtr geometry(raw);
    AppendGeometry(geometry.get(), toPixels, feature, polygons);
  }
  return polygons;
}

tabulation::WindowSize WindowSizeFor(const GdalRasterDataset& classes, const tabulation::TabulationOptions& options) {
  if (options.window.rows > 0 && options.window.columns > 0) return options.window;
  return tabulation::WindowSizeForBlocks(classes.BlockWidth(), classes.BlockHeight(), classes.GetGrid().columns);
}

}  // namespace

std::vector<std::int64_t> FindFeaturesTouchingNoData(IFeatureClass& features, const GdalRasterDataset& classes,
                                                     const tabulation::TabulationOptions& options,
                                                     const Progress& progress) {
  std::vector<std::int64_t> oids;
  const TouchPolygons polygons = ReadPolygons(features, classes.GetGrid(), oids, ScaledProgress(0, 0.1, progress));
  const std::optional<double> noData = classes.NoDataValue();
  if (!noData || polygons.pixels.polygons.empty()) {
    CheckProgress(progress, 1.0, kSearching);
    return {};
  }
  const std::vector<bool> touched = tabulation::FindZonesTouchingNoData(
      polygons, oids.size(), ClassWindowReader::Opener(classes.Path()), *noData, WindowSizeFor(classes, options),
      options.threads, ProgressCheckOf(ScaledProgress(0.1, 1, progress), kSearching));
  std::vector<std::int64_t> result;
  for (std::size_t i = 0; i < oids.size(); ++i)
    if (touched[i]) result.push_back(oids[i]);
  std::sort(result.begin(), result.end());
  return result;
}

}  // namespace quaro::host::gdal
