/*
 * Counts how many cells of each class lie in each zone, and how many cells each zone has in all.
 * The grid is cut into windows that parallel workers take as items; a worker gets its window's
 * zones as small slot numbers, tallies per slot in buffers of its own and hands the tallies on
 * with the list that turns slots back into zones. Class rasters of bytes go through a flat table
 * of 256 counts per slot, other types through a lookup of the values met. The totals are taken
 * only after the parallel run has returned.
 */
#include "host/gdal/raster/zone_tabulator.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <limits>
#include <unordered_map>

#include "host/gdal/raster/class_window_reader.h"
#include "host/gdal/raster/parallel_windows.h"
#include "host/gdal/raster/zone_window.h"
#include "util/error.h"

namespace quaro::host::gdal {
namespace {

constexpr const char* kMessage = "Tabulating area";

// The tolerance is a millionth of a's cell width, for the heights too: with cells 30 wide, origins
// may differ by 0.00003. Rows and columns must match exactly.
bool SameGrid(const Grid& a, const Grid& b) {
  auto near = [&](double x, double y) { return std::fabs(x - y) <= 1e-6 * std::max(a.cellWidth, 1e-12); };
  return a.columns == b.columns && a.rows == b.rows && near(a.originX, b.originX) && near(a.originY, b.originY) &&
         near(a.cellWidth, b.cellWidth) && near(a.cellHeight, b.cellHeight);
}

// The table index that stands for no data, if a byte can hold the value at all: 255.0 gives 255,
// while -9999, 0.5 and NaN (which fails the floor comparison) give nothing, so no byte is singled
// out.
std::optional<int> NoDataByte(const std::optional<double>& noData) {
  if (!noData || *noData < 0 || *noData > 255 || std::floor(*noData) != *noData) return std::nullopt;
  return static_cast<int>(*noData);
}

// NaN never equals itself, so a NaN no-data value needs the second test.
bool IsNoData(double value, const std::optional<double>& noData) {
  return noData && (value == *noData || (std::isnan(value) && std::isnan(*noData)));
}

// The caller's window counts only when both sides are positive; otherwise the size follows the
// raster's blocks.
WindowSize ChooseWindow(const TabulationOptions& options, int blockWidth, int blockHeight, const Grid& grid) {
  if (options.window.rows > 0 && options.window.columns > 0) return options.window;
  return WindowSizeForBlocks(blockWidth, blockHeight, grid.columns);
}

// Counting a byte window: a table row of 256 counts per slot, in four
// interleaved copies (kLanes) so that runs of one (zone, class) pair, which
// patches make common, don't wait on the same counter cell after cell.
constexpr std::size_t kLanes = 4;  // the shifts by 2 (and 8 + 2) below are log2 of it

// The index is (slot * 256 + class) * 4 + lane: slot 1, class 5 in lane 2 is (256 + 5) * 4 + 2 =
// 1046. The table must have a row for slot 0 as well, since uncovered cells are counted there.
void CountBytes(const std::vector<Slot>& slots, const std::uint8_t* classes, std::uint32_t* counts) {
  const std::size_t cells = slots.size();
  std::size_t i = 0;
  for (; i + kLanes <= cells; i += kLanes)
    for (std::size_t lane = 0; lane < kLanes; ++lane)
      ++counts[(((static_cast<std::size_t>(slots[i + lane]) << 8) | classes[i + lane]) << 2) | lane];
  // The last one to three cells all go to lane 0; any lane would do, as FoldLanes adds them up.
  for (; i < cells; ++i) ++counts[((static_cast<std::size_t>(slots[i]) << 8) | classes[i]) << 2];
}

// The cells of one zone's span: its table row, the lane by position.
void CountSpan(const Span& span, const std::uint8_t* classes, std::uint32_t* counts) {
  // A slot's row is 256 classes * 4 lanes = 1024 counters, hence the shift by 10. Slot 1, class 5
  // in lane 2 is 1024 + 22 = 1046, the same place as in CountBytes, so both can fill one table.
  std::uint32_t* row = counts + (static_cast<std::size_t>(span.slot) << 10);
  int i = span.from;
  for (; i + 4 <= span.to; i += 4) {
    ++row[(static_cast<std::size_t>(classes[i]) << 2) | 0];
    ++row[(static_cast<std::size_t>(classes[i + 1]) << 2) | 1];
    ++row[(static_cast<std::size_t>(classes[i + 2]) << 2) | 2];
    ++row[(static_cast<std::size_t>(classes[i + 3]) << 2) | 3];
  }
  for (; i < span.to; ++i) ++row[static_cast<std::size_t>(classes[i]) << 2];
}

// Folds the lanes into lane 0's places, where the sink reads (index * kLanes).
void FoldLanes(std::vector<std::uint32_t>& table) {
  // Lanes 1 to 3 keep their counts, so a second call on the same table would add them again.
  for (std::size_t k = 0; k < table.size(); k += kLanes) table[k] += table[k + 1] + table[k + 2] + table[k + 3];
}

// Counts windows of a byte raster. The buffers are reused from item to item, so an instance serves
// one thread at a time; the zones, the plan and the sink are held by reference and must outlive
// it.
class ByteWorker {
 public:
  ByteWorker(const ZonePolygons& zones, std::size_t zoneCount, const ClassRasterInfo& classes, const WindowPlan& plan,
             ZoneClassAccumulator& sink)
      : zones_(zones), plan_(plan), sink_(sink), window_(zoneCount), reader_(classes.path),
        noDataByte_(NoDataByte(classes.noData)) {}

  void operator()(int item) {
    const auto& polygons = plan_.Polygons(item);
    if (polygons.empty()) return;  // nothing to count: the class cells are never read
    // Count looks up the slot list that window_ holds at that moment, so a piece has to be counted
    // before the spans of the next one are collected.
    InPieces(
        zones_, polygons, plan_.GetWindow(item),
        [&](const Window& piece, const std::vector<std::uint32_t>& reaching) {
          return window_.CollectSpans(zones_, reaching, piece);
        },
        [&](const Window& piece, const std::vector<std::vector<Span>>& spans) { Count(piece, spans); });
  }

 private:
  // Spans that don't overlap are counted straight from the class cells; a
  // row where polygons overlap is painted first, so the later one wins.
  void Count(const Window& window, const std::vector<std::vector<Span>>& spans) {
    const auto& zonesOfSlot = window_.ZonesOfSlot();
    // One row more than there are zones: row 0 takes the uncovered cells of painted rows. With 3
    // zones that is 4 * 256 * 4 = 4096 counters, zeroed for each piece.
    table_.assign((zonesOfSlot.size() + 1) * 256 * kLanes, 0);
    const std::uint8_t* classes = reader_.ReadBytes(window);
    std::uint32_t* counts = table_.data();
    for (int row = 0; row < window.rows; ++row) {
      const std::vector<Span>& rowSpans = spans[static_cast<std::size_t>(row)];
      if (rowSpans.empty()) continue;
      const std::uint8_t* line = classes + static_cast<std::size_t>(row) * window.columns;
      if (Overlapping(rowSpans)) {
        // Cells that no span paints stay 0 and fall into the table's row 0.
        painted_.assign(static_cast<std::size_t>(window.columns), 0);
        // The spans are painted in the order given, which decides who wins a shared cell; that
        // cell is then counted once.
        for (const Span& span : rowSpans) std::fill(painted_.begin() + span.from, painted_.begin() + span.to, span.slot);
        CountBytes(painted_, line, counts);
      } else {
        for (const Span& span : rowSpans) CountSpan(span, line, counts);
      }
    }
    // The sink steps through the table by kLanes and sees lane 0 alone, so the lanes must be
    // folded first.
    FoldLanes(table_);
    sink_.AddByteTable(zonesOfSlot, table_, kLanes, noDataByte_);
  }

  bool Overlapping(const std::vector<Span>& rowSpans) {
    if (rowSpans.size() < 2) return false;
    // Sorts a copy, because the order of rowSpans is the painting order that Count still needs.
    sorted_.assign(rowSpans.begin(), rowSpans.end());
    std::sort(sorted_.begin(), sorted_.end(), [](const Span& a, const Span& b) { return a.from < b.from; });
    // Once sorted by start, comparing neighbours is enough to find whether there is an overlap.
    // The end is exclusive: 0 to 4 and 4 to 9 only touch, 0 to 5 and 4 to 9 share cell 4.
    for (std::size_t i = 1; i < sorted_.size(); ++i)
      if (sorted_[i].from < sorted_[i - 1].to) return true;
    return false;
  }

  const ZonePolygons& zones_;
  const WindowPlan& plan_;
  ZoneClassAccumulator& sink_;
  ZoneWindow window_;
  ClassWindowReader reader_;
  std::optional<int> noDataByte_;
  std::vector<std::uint32_t> table_;
  std::vector<Slot> painted_;
  std::vector<Span> sorted_;
};

// Counts windows of rasters whose values don't fit a 256-entry table. As with ByteWorker, its
// buffers serve one thread at a time and what it refers to must outlive it.
class ValueWorker {
 public:
  ValueWorker(const ZonePolygons& zones, std::size_t zoneCount, const ClassRasterInfo& classes, const WindowPlan& plan,
              ZoneClassAccumulator& sink)
      : zones_(zones), classes_(classes), plan_(plan), sink_(sink), window_(zoneCount), reader_(classes.path) {}

  void operator()(int item) {
    const auto& polygons = plan_.Polygons(item);
    if (polygons.empty()) return;
    BurnInPieces(window_, zones_, polygons, plan_.GetWindow(item),
                 [&](const Window& window, const std::vector<Slot>& slots, const ZoneWindow& zoneWindow) {
                   Count(window, slots, zoneWindow);
                 });
  }

 private:
  // Classes get window-local numbers (the last one remembered: patches
  // repeat it), counted densely per (class, slot).
  void Count(const Window& window, const std::vector<Slot>& slots, const ZoneWindow& zoneWindow) {
    const std::size_t slotCount = zoneWindow.ZonesOfSlot().size() + 1;
    noData_.assign(slotCount, 0);
    classIndex_.clear();
    classValues_.clear();
    columns_.clear();
    // NaN differs from every value, and the null column forces a lookup for the first covered
    // cell.
    double lastValue = std::numeric_limits<double>::quiet_NaN();
    std::vector<std::uint64_t>* lastColumn = nullptr;
    const double* values = reader_.ReadDoubles(window);
    for (std::size_t i = 0; i < slots.size(); ++i) {
      if (slots[i] == 0) continue;
      const double value = values[i];
      if (value != lastValue || !lastColumn) {
        // Tested before the whole-number check, so that a no-data value such as NaN or -0.5 is
        // counted and not refused. The remembered class stays as it was and still holds for the
        // next cell.
        if (IsNoData(value, classes_.noData)) {
          ++noData_[slots[i]];
          continue;
        }
        // NaN fails the floor comparison and infinity the limit. The limit lies below 2^53 (about
        // 9.007e15), where a double still holds each whole number exactly, so the cast to int64
        // loses nothing.
        if (std::floor(value) != value || std::fabs(value) > 9.0e15)
          throw Error(errc::kTypeMismatch, kErrorSource, "The class raster holds values that are not whole numbers");
        // A new class gets the next free column number; a class already met keeps its own.
        auto [it, added] = classIndex_.try_emplace(static_cast<std::int64_t>(value), columns_.size());
        if (added) {
          classValues_.push_back(it->first);
          columns_.emplace_back(slotCount, 0);
        }
        lastValue = value;
        // Taken only after emplace_back, which may move the columns and would leave an older
        // pointer dangling.
        lastColumn = &columns_[it->second];
      }
      ++(*lastColumn)[slots[i]];
    }
    // Turns the columns into one map per slot and leaves out zeros: 5 cells of class 3 in slot 2
    // become counts_[2][3] = 5. Entry 0 stays empty.
    counts_.assign(slotCount, {});
    for (std::size_t c = 0; c < columns_.size(); ++c)
      for (std::size_t slot = 1; slot < slotCount; ++slot)
        if (columns_[c][slot]) counts_[slot][classValues_[c]] = columns_[c][slot];
    sink_.AddValueTable(zoneWindow.ZonesOfSlot(), counts_, noData_);
  }

  std::unordered_map<std::int64_t, std::size_t> classIndex_;
  std::vector<std::int64_t> classValues_;
  std::vector<std::vector<std::uint64_t>> columns_;  // [class][slot]
  const ZonePolygons& zones_;
  const ClassRasterInfo& classes_;
  const WindowPlan& plan_;
  ZoneClassAccumulator& sink_;
  ZoneWindow window_;
  ClassWindowReader reader_;
  std::vector<std::map<std::int64_t, std::uint64_t>> counts_;
  std::vector<std::uint64_t> noData_;
};

}  // namespace

ZoneClassCounts CountZoneClasses(const ZonePolygons& zones, std::size_t zoneCount, const ClassRasterInfo& classes,
                                 const TabulationOptions& options, const Progress& progress) {
  // Windows laid out on the zones' grid are read from the class raster by the same rows and
  // columns, so the two grids have to coincide cell for cell.
  if (!SameGrid(zones.grid, classes.grid))
    throw Error(errc::kHost, kErrorSource, "The zone raster's cells do not coincide with the class raster's cells");
  WindowPlan plan(zones, ChooseWindow(options, classes.blockWidth, classes.blockHeight, zones.grid));
  ZoneClassAccumulator sink(zoneCount);
  // The data type is asked once, before the workers start, so that all of them take the same path.
  const bool bytes = ClassWindowReader(classes.path).DataType() == GDT_Byte;
  // Each call makes a worker with its own reader and buffers. The shared_ptr lets the returned
  // function be copied while the copies keep using that one worker.
  WorkerFactory factory = [&]() -> ItemWorker {
    if (bytes) {
      auto worker = std::make_shared<ByteWorker>(zones, zoneCount, classes, plan, sink);
      return [worker](int item) { (*worker)(item); };
    }
    auto worker = std::make_shared<ValueWorker>(zones, zoneCount, classes, plan, sink);
    return [worker](int item) { (*worker)(item); };
  };
  RunParallel(plan.WindowCount(), options.threads, factory, progress, kMessage);
  return sink.Finish();
}

std::vector<std::uint64_t> CountZoneCells(const ZonePolygons& zones, std::size_t zoneCount,
                                          const TabulationOptions& options, const Progress& progress) {
  // No class raster is read here, so 256 by 256 stands in for its block size.
  WindowPlan plan(zones, ChooseWindow(options, 256, 256, zones.grid));
  std::vector<std::uint64_t> cells(zoneCount, 0);
  std::mutex mutex;
  WorkerFactory factory = [&]() -> ItemWorker {
    auto window = std::make_shared<ZoneWindow>(zoneCount);
    return [&, window](int item) {
      const auto& polygons = plan.Polygons(item);
      if (polygons.empty()) return;
      BurnInPieces(*window, zones, polygons, plan.GetWindow(item),
                   [&](const Window&, const std::vector<Slot>& slots, const ZoneWindow& zoneWindow) {
                     // Tallied without the lock, which is then held only to add one sum per zone.
                     // Entry 0 collects the uncovered cells and is skipped.
                     std::vector<std::uint64_t> local(zoneWindow.ZonesOfSlot().size() + 1, 0);
                     for (Slot slot : slots) ++local[slot];
                     std::lock_guard lock(mutex);
                     for (std::size_t s = 1; s < local.size(); ++s) cells[zoneWindow.ZonesOfSlot()[s - 1]] += local[s];
                   });
    };
  };
  RunParallel(plan.WindowCount(), options.threads, factory, progress, "Counting zone cells");
  return cells;
}

}  // namespace quaro::host::gdal
