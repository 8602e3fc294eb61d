/*
 * Marks the zones that touch no-data cells by handing the plan's windows to a pool of threads.
 * Each thread has its own worker with its own reader and buffers; the workers share only the plan,
 * the polygons and one flag per zone. A worker reads a window's cells into runs, then tests the
 * polygons reaching it whose zone is not yet marked. The flags become the result once the pool has
 * finished.
 */
#include "tabulation/nodata_touch_search.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>

#include "tabulation/nodata_touch_polygon.h"

namespace quaro::tabulation {
namespace {

class TouchWorker {
 public:
  TouchWorker(const ZonePolygons& polygons, const WindowPlan& plan, const ClassCellsOpener& open, double noData,
              std::vector<std::atomic<bool>>& touched)
      : polygons_(polygons), plan_(plan), reader_(open()), noData_(noData), touched_(touched),
        toPixels_(polygons.grid) {}

  void Run(int item) {
    const std::vector<std::uint32_t>& reaching = plan_.Polygons(item);
    // This check precedes the read, so a window whose zones are all marked costs no input.
    if (std::none_of(reaching.begin(), reaching.end(), [&](std::uint32_t p) { return !IsTouched(p); })) return;
    const Window& window = plan_.GetWindow(item);
    if (!ReadNoData(window)) return;
    for (std::uint32_t index : reaching) {
      if (IsTouched(index)) continue;
      pixels_.Assign(polygons_, index, toPixels_);
      if (PolygonTouchesNoData(polygons_, index, pixels_, runs_, false, scratch_))
        touched_[polygons_.polygons[index].zone].store(true, std::memory_order_relaxed);
    }
  }

 private:
  // Relaxed order is enough: a flag only goes from false to true, and a stale false merely repeats
  // a test.
  bool IsTouched(std::uint32_t polygon) const {
    return touched_[polygons_.polygons[polygon].zone].load(std::memory_order_relaxed);
  }

  // False when the window holds no no-data cell.
  bool ReadNoData(const Window& window) {
    runs_.Start(window);
    if (reader_->HoldsBytes()) {
      // A value such as 3.5 or -1 equals no byte, and NaN fails the first comparison, so the
      // window counts as having no such cell.
      const double whole = std::nearbyint(noData_);
      if (whole != noData_ || whole < 0 || whole > 255) return false;  // no byte holds it
      const std::uint8_t byte = static_cast<std::uint8_t>(whole);
      const std::uint8_t* cells = reader_->ReadBytes(window);
      for (int r = 0; r < window.rows; ++r)
        runs_.AddBytes(r, 0, cells + static_cast<std::size_t>(r) * window.columns, window.columns, byte);
      return runs_.Any();
    }
    const double* cells = reader_->ReadDoubles(window);
    const bool nan = std::isnan(noData_);
    // NaN equals nothing, itself included, so it needs its own test. Single cells are added one by
    // one, and AddRun joins neighbours: 3, 4 and 5 become [3, 6).
    for (int r = 0; r < window.rows; ++r) {
      const double* line = cells + static_cast<std::size_t>(r) * window.columns;
      for (int c = 0; c < window.columns; ++c)
        if (nan ? std::isnan(line[c]) : line[c] == noData_) runs_.AddRun(r, c, c + 1);
    }
    return runs_.Any();
  }

  const ZonePolygons& polygons_;
  const WindowPlan& plan_;
  std::unique_ptr<ClassCells> reader_;
  double noData_;
  std::vector<std::atomic<bool>>& touched_;
  PixelTransform toPixels_;
  PixelPolygon pixels_;
  NoDataRuns runs_;
  TouchScratch scratch_;
};

}  // namespace

std::vector<bool> FindZonesTouchingNoData(const ZonePolygons& polygons, std::size_t zoneCount,
                                          const ClassCellsOpener& open, double noData, WindowSize window,
                                          int threads, const ProgressCheck& check) {
  const WindowPlan plan(polygons, window);
  std::vector<std::atomic<bool>> touched(zoneCount);
  // std::function needs a copyable callable, and the worker's unique_ptr rules copying out, so the
  // lambda shares ownership of it.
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
