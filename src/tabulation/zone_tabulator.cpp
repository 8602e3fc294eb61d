#include "tabulation/zone_tabulator.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <limits>
#include <unordered_map>

#include "tabulation/parallel_windows.h"
#include "tabulation/slot_byte_counts.h"
#include "tabulation/tabulation_error.h"
#include "tabulation/zone_window.h"

namespace quaro::tabulation {
namespace {

bool SameGrid(const Grid& a, const Grid& b) {
  auto near = [&](double x, double y) { return std::fabs(x - y) <= 1e-6 * std::max(a.cellWidth, 1e-12); };
  return a.columns == b.columns && a.rows == b.rows && near(a.originX, b.originX) && near(a.originY, b.originY) &&
         near(a.cellWidth, b.cellWidth) && near(a.cellHeight, b.cellHeight);
}

std::optional<int> NoDataByte(const std::optional<double>& noData) {
  if (!noData || *noData < 0 || *noData > 255 || std::floor(*noData) != *noData) return std::nullopt;
  return static_cast<int>(*noData);
}

bool IsNoData(double value, const std::optional<double>& noData) {
  return noData && (value == *noData || (std::isnan(value) && std::isnan(*noData)));
}

// Windows of whole blocks, narrowed (still whole blocks) on small grids so
// that each thread gets several windows and none is left waiting at the end.
WindowSize ChooseWindow(const TabulationOptions& options, int blockWidth, int blockHeight, const Grid& grid) {
  if (options.window.rows > 0 && options.window.columns > 0) return options.window;
  WindowSize size = WindowSizeForBlocks(blockWidth, blockHeight, grid.columns);
  const std::int64_t wanted = 8 * static_cast<std::int64_t>(ThreadCount(options.threads));
  auto windows = [&](const WindowSize& s) {
    return static_cast<std::int64_t>((grid.rows + s.rows - 1) / s.rows) * ((grid.columns + s.columns - 1) / s.columns);
  };
  while (windows(size) < wanted && blockWidth > 0 && size.columns >= 2 * blockWidth)
    size.columns = size.columns / blockWidth / 2 * blockWidth;
  return size;
}

class ByteWorker {
 public:
  ByteWorker(const ZonePolygons& zones, std::size_t zoneCount, const ClassRasterInfo& classes, const WindowPlan& plan,
             ZoneClassAccumulator& sink)
      : zones_(zones), plan_(plan), sink_(sink), window_(zoneCount), reader_(classes.open()),
        noDataByte_(NoDataByte(classes.noData)) {}

  void operator()(int item) {
    const auto& polygons = plan_.Polygons(item);
    if (polygons.empty()) return;  // nothing to count: the class cells are never read
    InPieces(
        zones_, polygons, plan_.GetWindow(item),
        [&](const Window& piece, const std::vector<std::uint32_t>& reaching) {
          return window_.CollectSpans(zones_, reaching, piece);
        },
        [&](const Window& piece, const std::vector<std::vector<Span>>& spans) { Count(piece, spans); });
  }

 private:
  // Each block is counted as soon as it is decoded, span by span.
  void Count(const Window& window, const std::vector<std::vector<Span>>& spans) {
    counts_.Reset(window_.ZonesOfSlot().size());
    rows_.resize(static_cast<std::size_t>(window.rows));
    if (resolved_.size() < rows_.size()) resolved_.resize(rows_.size());
    for (std::size_t row = 0; row < rows_.size(); ++row) rows_[row] = &Disjoint(spans[row], row);
    reader_->ReadByteTiles(window, [&](const ByteTile& tile) {
      const int tileEnd = tile.column0 + tile.columns;
      for (int r = 0; r < tile.rows; ++r) {
        const std::uint8_t* line = tile.cells + static_cast<std::size_t>(r) * tile.stride;
        for (const Span& span : *rows_[static_cast<std::size_t>(tile.row0 + r)]) {
          const int from = std::max(span.from, tile.column0), to = std::min(span.to, tileEnd);
          if (from < to) counts_.CountSpan(span.slot, line + (from - tile.column0), to - from);
        }
      }
    });
    sink_.AddByteCounts(window_.ZonesOfSlot(), counts_.Drain(), noDataByte_);
  }

  // The row's spans as they are when none overlap; else painted in burning
  // order (the later polygon wins) and read back as runs of one slot.
  const std::vector<Span>& Disjoint(const std::vector<Span>& rowSpans, std::size_t row) {
    if (!Overlapping(rowSpans)) return rowSpans;
    int from = rowSpans.front().from, to = rowSpans.front().to;
    for (const Span& span : rowSpans) from = std::min(from, span.from), to = std::max(to, span.to);
    painted_.assign(static_cast<std::size_t>(to), 0);
    for (const Span& span : rowSpans) std::fill(painted_.begin() + span.from, painted_.begin() + span.to, span.slot);
    std::vector<Span>& runs = resolved_[row];
    runs.clear();
    for (int i = from; i < to;) {
      int j = i + 1;
      while (j < to && painted_[static_cast<std::size_t>(j)] == painted_[static_cast<std::size_t>(i)]) ++j;
      if (painted_[static_cast<std::size_t>(i)] != 0) runs.push_back({i, j, painted_[static_cast<std::size_t>(i)]});
      i = j;
    }
    return runs;
  }

  bool Overlapping(const std::vector<Span>& rowSpans) {
    if (rowSpans.size() < 2) return false;
    sorted_.assign(rowSpans.begin(), rowSpans.end());
    std::sort(sorted_.begin(), sorted_.end(), [](const Span& a, const Span& b) { return a.from < b.from; });
    for (std::size_t i = 1; i < sorted_.size(); ++i)
      if (sorted_[i].from < sorted_[i - 1].to) return true;
    return false;
  }

  const ZonePolygons& zones_;
  const WindowPlan& plan_;
  ZoneClassAccumulator& sink_;
  ZoneWindow window_;
  std::unique_ptr<ClassCells> reader_;
  std::optional<int> noDataByte_;
  SlotByteCounts counts_;
  std::vector<const std::vector<Span>*> rows_;  // per window row, disjoint spans
  std::vector<std::vector<Span>> resolved_;
  std::vector<Slot> painted_;
  std::vector<Span> sorted_;
};

class ValueWorker {
 public:
  ValueWorker(const ZonePolygons& zones, std::size_t zoneCount, const ClassRasterInfo& classes, const WindowPlan& plan,
              ZoneClassAccumulator& sink)
      : zones_(zones), classes_(classes), plan_(plan), sink_(sink), window_(zoneCount), reader_(classes.open()) {}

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
    double lastValue = std::numeric_limits<double>::quiet_NaN();
    std::vector<std::uint64_t>* lastColumn = nullptr;
    const double* values = reader_->ReadDoubles(window);
    for (std::size_t i = 0; i < slots.size(); ++i) {
      if (slots[i] == 0) continue;
      const double value = values[i];
      if (value != lastValue || !lastColumn) {
        if (IsNoData(value, classes_.noData)) {
          ++noData_[slots[i]];
          continue;
        }
        if (std::floor(value) != value || std::fabs(value) > 9.0e15)
          throw TabulationError(TabulationError::Kind::NotWholeNumbers,
                                "The class raster holds values that are not whole numbers");
        auto [it, added] = classIndex_.try_emplace(static_cast<std::int64_t>(value), columns_.size());
        if (added) {
          classValues_.push_back(it->first);
          columns_.emplace_back(slotCount, 0);
        }
        lastValue = value;
        lastColumn = &columns_[it->second];
      }
      ++(*lastColumn)[slots[i]];
    }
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
  std::unique_ptr<ClassCells> reader_;
  std::vector<std::map<std::int64_t, std::uint64_t>> counts_;
  std::vector<std::uint64_t> noData_;
};

}  // namespace

ZoneClassCounts CountZoneClasses(const ZonePolygons& zones, std::size_t zoneCount, const ClassRasterInfo& classes,
                                 const TabulationOptions& options, const ProgressCheck& check) {
  if (!SameGrid(zones.grid, classes.grid))
    throw TabulationError(TabulationError::Kind::GridsDiffer,
                          "The zone raster's cells do not coincide with the class raster's cells");
  WindowPlan plan(zones, ChooseWindow(options, classes.blockWidth, classes.blockHeight, zones.grid));
  ZoneClassAccumulator sink(zoneCount);
  const bool bytes = classes.open()->HoldsBytes();
  WorkerFactory factory = [&]() -> ItemWorker {
    if (bytes) {
      auto worker = std::make_shared<ByteWorker>(zones, zoneCount, classes, plan, sink);
      return [worker](int item) { (*worker)(item); };
    }
    auto worker = std::make_shared<ValueWorker>(zones, zoneCount, classes, plan, sink);
    return [worker](int item) { (*worker)(item); };
  };
  RunParallel(plan.WindowCount(), options.threads, factory, check);
  return sink.Finish();
}

std::vector<std::uint64_t> CountZoneCells(const ZonePolygons& zones, std::size_t zoneCount,
                                          const TabulationOptions& options, const ProgressCheck& check) {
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
                     std::vector<std::uint64_t> local(zoneWindow.ZonesOfSlot().size() + 1, 0);
                     for (Slot slot : slots) ++local[slot];
                     std::lock_guard lock(mutex);
                     for (std::size_t s = 1; s < local.size(); ++s) cells[zoneWindow.ZonesOfSlot()[s - 1]] += local[s];
                   });
    };
  };
  RunParallel(plan.WindowCount(), options.threads, factory, check);
  return cells;
}

}  // namespace quaro::tabulation
