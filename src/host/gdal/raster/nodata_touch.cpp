#include "host/gdal/raster/nodata_touch.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include <ogr_api.h>

#include "host/gdal/raster/class_window_reader.h"
#include "host/gdal/raster/nodata_touch_edges.h"
#include "host/gdal/raster/parallel_windows.h"
#include "host/gdal/raster/scanline_burner.h"
#include "host/gdal/raster/window_plan.h"
#include "util/error.h"

namespace quaro::host::gdal {
namespace {

constexpr const char* kReading = "Reading features";
constexpr const char* kSearching = "Finding features on no-data cells";

struct GeometryDestroyer {
  void operator()(OGRGeometryH geometry) const { OGR_G_DestroyGeometry(geometry); }
};
using GeometryHandle = std::unique_ptr<std::remove_pointer_t<OGRGeometryH>, GeometryDestroyer>;

// The polygons in pixel coordinates for the scanlines and the windows,
// and the same points in world coordinates for the exact border tests.
struct TouchPolygons {
  ZonePolygons pixels;                         // zone = feature index
  std::vector<std::vector<PixelPoint>> world;  // per polygon, as pixels.points
};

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
    GeometryHandle geometry(raw);
    AppendGeometry(geometry.get(), toPixels, feature, polygons);
  }
  return polygons;
}

// A window's no-data cells as running counts along each row, so that a
// span or a single cell is answered in constant time.
class NoDataCounts {
 public:
  // False when the window holds no no-data cell.
  template <class IsNoData>
  bool Fill(const Window& window, IsNoData&& isNoData) {
    window_ = window;
    stride_ = static_cast<std::size_t>(window.columns) + 1;
    counts_.resize(stride_ * static_cast<std::size_t>(window.rows));
    std::uint32_t any = 0;
    for (int r = 0; r < window.rows; ++r) {
      std::uint32_t* line = counts_.data() + r * stride_;
      const std::size_t offset = static_cast<std::size_t>(r) * window.columns;
      line[0] = 0;
      for (int c = 0; c < window.columns; ++c) line[c + 1] = line[c] + (isNoData(offset + c) ? 1u : 0u);
      any |= line[window.columns];
    }
    return any != 0;
  }
  // Window-relative row and columns [from, to).
  bool AnyIn(int row, int from, int to) const {
    const std::uint32_t* line = counts_.data() + row * stride_;
    return line[to] != line[from];
  }
  bool RowHasAny(int row) const { return counts_[row * stride_ + static_cast<std::size_t>(window_.columns)] != 0; }

 private:
  Window window_;
  std::size_t stride_ = 0;
  std::vector<std::uint32_t> counts_;
};

class TouchWorker {
 public:
  TouchWorker(const TouchPolygons& polygons, const WindowPlan& plan, const std::string& path,
              double noData, std::vector<std::atomic<bool>>& touched)
      : polygons_(polygons), plan_(plan), reader_(path), noData_(noData), touched_(touched) {}

  void Run(int item) {
    const std::vector<std::uint32_t>& reaching = plan_.Polygons(item);
    if (std::none_of(reaching.begin(), reaching.end(), [&](std::uint32_t p) { return !IsTouched(p); })) return;
    const Window& window = plan_.GetWindow(item);
    if (!ReadNoData(window)) return;
    for (std::uint32_t index : reaching)
      if (!IsTouched(index) && Touches(index, window))
        touched_[polygons_.pixels.polygons[index].zone].store(true, std::memory_order_relaxed);
  }

 private:
  bool IsTouched(std::uint32_t polygon) const {
    return touched_[polygons_.pixels.polygons[polygon].zone].load(std::memory_order_relaxed);
  }

  bool ReadNoData(const Window& window) {
    if (reader_.DataType() == GDT_Byte) {
      const double whole = std::nearbyint(noData_);
      if (whole != noData_ || whole < 0 || whole > 255) return false;  // no byte holds it
      const std::uint8_t byte = static_cast<std::uint8_t>(whole);
      const std::uint8_t* cells = reader_.ReadBytes(window);
      return counts_.Fill(window, [&](std::size_t i) { return cells[i] == byte; });
    }
    const double* cells = reader_.ReadDoubles(window);
    if (std::isnan(noData_)) return counts_.Fill(window, [&](std::size_t i) { return std::isnan(cells[i]); });
    return counts_.Fill(window, [&](std::size_t i) { return cells[i] == noData_; });
  }

  bool Touches(std::uint32_t index, const Window& window) {
    const ZonePolygon& polygon = polygons_.pixels.polygons[index];
    // Cells whose centre lies inside.
    burner_.CollectSpans(polygon, window, 1, spans_);
    bool inside = false;
    for (int r = 0; r < window.rows; ++r) {
      auto& row = spans_[static_cast<std::size_t>(r)];
      if (!inside && counts_.RowHasAny(r))
        for (const Span& span : row) inside = inside || counts_.AnyIn(r, span.from, span.to);
      row.clear();
    }
    if (inside) return true;
    // Cells the border passes through or touches.
    const std::vector<PixelPoint>& world = polygons_.world[index];
    const Grid& grid = polygons_.pixels.grid;
    auto meets = [&](std::size_t from, std::size_t to) {
      return [&, from, to](int row, int column) {
        return counts_.AnyIn(row - window.row0, column - window.column0, column - window.column0 + 1) &&
               SegmentMeetsCell(world[from], world[to], grid, column, row);
      };
    };
    std::uint32_t ringStart = 0;
    for (std::uint32_t ringEnd : polygon.ringEnds) {
      for (std::uint32_t i = ringStart; i < ringEnd; ++i) {
        const std::uint32_t previous = i == ringStart ? ringEnd - 1 : i - 1;
        if (VisitCellsNearSegment(polygon.points[previous], polygon.points[i], window.row0, window.row0 + window.rows,
                                  window.column0, window.column0 + window.columns, meets(previous, i)))
          return true;
      }
      ringStart = ringEnd;
    }
    return false;
  }

  const TouchPolygons& polygons_;
  const WindowPlan& plan_;
  ClassWindowReader reader_;
  double noData_;
  std::vector<std::atomic<bool>>& touched_;
  NoDataCounts counts_;
  ScanlineBurner burner_;
  std::vector<std::vector<Span>> spans_;
};

WindowSize WindowSizeFor(const GdalRasterDataset& classes, const TabulationOptions& options) {
  if (options.window.rows > 0 && options.window.columns > 0) return options.window;
  return WindowSizeForBlocks(classes.BlockWidth(), classes.BlockHeight(), classes.GetGrid().columns);
}

}  // namespace

std::vector<std::int64_t> FindFeaturesTouchingNoData(IFeatureClass& features, const GdalRasterDataset& classes,
                                                     const TabulationOptions& options, const Progress& progress) {
  std::vector<std::int64_t> oids;
  const TouchPolygons polygons = ReadPolygons(features, classes.GetGrid(), oids, ScaledProgress(0, 0.1, progress));
  const std::optional<double> noData = classes.NoDataValue();
  if (!noData || polygons.pixels.polygons.empty()) {
    CheckProgress(progress, 1.0, kSearching);
    return {};
  }
  const WindowPlan plan(polygons.pixels, WindowSizeFor(classes, options));
  std::vector<std::atomic<bool>> touched(oids.size());
  WorkerFactory factory = [&]() -> ItemWorker {
    auto worker = std::make_shared<TouchWorker>(polygons, plan, classes.Path(), *noData, touched);
    return [worker](int item) { worker->Run(item); };
  };
  RunParallel(plan.WindowCount(), options.threads, factory, ScaledProgress(0.1, 1, progress), kSearching);
  std::vector<std::int64_t> result;
  for (std::size_t i = 0; i < oids.size(); ++i)
    if (touched[i].load()) result.push_back(oids[i]);
  std::sort(result.begin(), result.end());
  return result;
}

}  // namespace quaro::host::gdal
