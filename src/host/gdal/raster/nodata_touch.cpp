/*
 * Gathers the features' polygons into one set, lets a window search mark those that touch a
 * no-data cell, and turns the marks back into object ids. A feature is known to the search by its
 * position in oids, which is filled in cursor order, so even a feature with an empty shape must
 * keep its place there. Reading takes the first tenth of the progress, the search the rest.
 */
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
using tabulation::ZonePolygons;

// The caller keeps xs and ys from ring to ring, so their memory is reused. Heights are not
// fetched, and a ring without points adds nothing.
void AppendRing(OGRGeometryH ring, ZonePolygons& polygons, std::vector<double>& xs, std::vector<double>& ys) {
  const int count = OGR_G_GetPointCount(ring);
  if (count == 0) return;
  xs.resize(static_cast<std::size_t>(count));
  ys.resize(static_cast<std::size_t>(count));
  OGR_G_GetPoints(ring, xs.data(), sizeof(double), ys.data(), sizeof(double), nullptr, 0);
  polygons.AddRing(xs.data(), ys.data(), static_cast<std::size_t>(count));
}

void AppendGeometry(OGRGeometryH geometry, std::uint32_t feature, ZonePolygons& polygons, std::vector<double>& xs,
                    std::vector<double>& ys) {
  // Flattening drops the Z and M marks from the type, so a polygon with heights matches the plain
  // case.
  switch (wkbFlatten(OGR_G_GetGeometryType(geometry))) {
    case wkbPolygon:
      polygons.BeginPolygon(feature);
      for (int i = 0; i < OGR_G_GetGeometryCount(geometry); ++i)
        AppendRing(OGR_G_GetGeometryRef(geometry, i), polygons, xs, ys);
      polygons.EndPolygon();
      return;
    case wkbMultiPolygon:
    case wkbGeometryCollection:
      // The parts keep the feature's number, so one touching part marks the whole feature. A
      // collection that holds a line or a point ends in the error below.
      for (int i = 0; i < OGR_G_GetGeometryCount(geometry); ++i)
        AppendGeometry(OGR_G_GetGeometryRef(geometry, i), feature, polygons, xs, ys);
      return;
    default:
      throw Error(errc::kHost, kErrorSource, "Only polygons can be tested against no-data cells");
  }
}

ZonePolygons ReadPolygons(IFeatureClass& features, const Grid& grid, std::vector<std::int64_t>& oids,
                          const Progress& progress) {
  ZonePolygons polygons;
  polygons.grid = grid;
  std::vector<double> xs, ys;
  // At least 1, so that a count of 0 cannot divide by zero; the fraction is also capped at 1 in
  // case the cursor gives more rows than were counted.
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
    // Owned from here on, so the geometry is freed even when AppendGeometry throws.
    OgrGeometryPtr geometry(raw);
    AppendGeometry(geometry.get(), feature, polygons, xs, ys);
  }
  return polygons;
}

tabulation::WindowSize WindowSizeFor(const GdalRasterDataset& classes, const tabulation::TabulationOptions& options) {
  // The caller's window counts only when both sides are set; otherwise the size comes from the
  // raster's blocks.
  if (options.window.rows > 0 && options.window.columns > 0) return options.window;
  const tabulation::WindowSize size =
      tabulation::WindowSizeForBlocks(classes.BlockWidth(), classes.BlockHeight(), classes.GetGrid().columns);
  // Opened just to ask how the cells are held; a raster not read as bytes gets its window size
  // from WindowSizeForValues.
  if (ClassWindowReader(classes.Path()).HoldsBytes()) return size;
  return tabulation::WindowSizeForValues(size, classes.BlockHeight());
}

}  // namespace

std::vector<std::int64_t> FindFeaturesTouchingNoData(IFeatureClass& features, const GdalRasterDataset& classes,
                                                     const tabulation::TabulationOptions& options,
                                                     const Progress& progress) {
  std::vector<std::int64_t> oids;
  const ZonePolygons polygons = ReadPolygons(features, classes.GetGrid(), oids, ScaledProgress(0, 0.1, progress));
  const std::optional<double> noData = classes.NoDataValue();
  // Tested after the features are read, so a shape that is not a polygon raises an error even when
  // the raster has no no-data value.
  if (!noData || polygons.polygons.empty()) {
    CheckProgress(progress, 1.0, kSearching);
    return {};
  }
  const std::vector<bool> touched = tabulation::FindZonesTouchingNoData(
      polygons, oids.size(), ClassWindowReader::Opener(classes.Path()), *noData, WindowSizeFor(classes, options),
      options.threads, ProgressCheckOf(ScaledProgress(0.1, 1, progress), kSearching));
  std::vector<std::int64_t> result;
  for (std::size_t i = 0; i < oids.size(); ++i)
    if (touched[i]) result.push_back(oids[i]);
  // The cursor's order need not be ascending.
  std::sort(result.begin(), result.end());
  return result;
}

}  // namespace quaro::host::gdal
