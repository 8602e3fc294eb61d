#include "tabulation/nodata_touch_search.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>

#include "tabulation/nodata_touch_edges.h"
#include "tabulation/scanline_burner.h"

namespace quaro::tabulation {
namespace {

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
  TouchWorker(const TouchPolygons& polygons, const WindowPlan& plan, const ClassCellsOpener& open, double noData,
              std::vector<std::atomic<bool>>& touched)
      : polygons_(polygons), plan_(plan), reader_(open()), noData_(noData), touched_(touched) {}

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
    if (reader_->HoldsBytes()) {
      const double whole = std::nearbyint(noData_);
      if (whole != noData_ || whole < 0 || whole > 255) return false;  // no byte holds it
      const std::uint8_t byte = static_cast<std::uint8_t>(whole);
      const std::uint8_t* cells = reader_->ReadBytes(window);
      return counts_.Fill(window, [&](std::size_t i) { return cells[i] == byte; });
    }
    const double* cells = reader_->ReadDoubles(window);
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
  std::unique_ptr<ClassCells> reader_;
  double noData_;
  std::vector<std::atomic<bool>>& touched_;
  NoDataCounts counts_;
  ScanlineBurner burner_;
  std::vector<std::vector<Span>> spans_;
};

}  // namespace

std::vector<bool> FindZonesTouchingNoData(const TouchPolygons& polygons, std::size_t zoneCount,
                                          const ClassCellsOpener& open, double noData, WindowSize window,
                                          int threads, const ProgressCheck& check) {
  const WindowPlan plan(polygons.pixels, window);
  std::vector<std::atomic<bool>> touched(zoneCount);
  WorkerFactory factory = [&]() -> ItemWorker {
    auto worker = std::make_shared<TouchWorker>(polygons, plan, open, noData, touched);
    return [worker](int item) { worker->Run(item); };
  };
  RunParallel(plan.WindowCount(), threads, factory, check);
  std::vector<bool> result(zoneCount);
  for (std::size_t zone = 0; zone < zoneCount; ++zone) result[zone] = touched[zone].load();
  return result;
}

}  // namespace quaro::tabulation
