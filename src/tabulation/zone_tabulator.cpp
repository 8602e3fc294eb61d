/*
 * Counts cells per zone and class by letting worker threads take windows from a shared plan. For
 * each piece of a window, a worker turns the polygons into spans of slots, lets CountedSpans
 * resolve them, reads the class cells under them and adds the piece's table to the one
 * accumulator. ByteWorker does this tile by tile for rasters held as bytes, ValueWorker on whole
 * pieces of doubles for the others. When touches are asked, counted no-data cells flag their zones
 * first, and polygon geometry is tested just for zones still unflagged. CountZoneCells takes the
 * same path without class cells, summing span lengths.
 */
#include "tabulation/zone_tabulator.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <limits>
#include <unordered_map>

#include "tabulation/counted_spans.h"
#include "tabulation/nodata_touch_polygon.h"
#include "tabulation/pass_setup.h"
#include "tabulation/parallel_windows.h"
#include "tabulation/slot_byte_counts.h"
#include "tabulation/tabulation_error.h"
#include "tabulation/zone_window.h"

namespace quaro::tabulation {
namespace {

// Which zones touch a no-data cell, found by the pass that counts: the
// zones below zones are tested, flags shared by all threads.
class TouchFinder {
 public:
  // touched must hold at least zones flags: IsTouched indexes it unchecked, so callers ask Tested
  // first.
  TouchFinder(const ZonePolygons& polygons, std::size_t zones, std::vector<std::atomic<bool>>& touched)
      : polygons_(polygons), zones_(zones), touched_(touched), toPixels_(polygons.grid) {}

  bool Tested(std::uint32_t zone) const { return zone < zones_; }
  // Relaxed order is enough: a flag only goes from false to true, and a stale false merely costs
  // another test.
  bool IsTouched(std::uint32_t zone) const { return touched_[zone].load(std::memory_order_relaxed); }
  // Zones beyond the tested ones are ignored, so workers may pass the zone of any slot.
  void Mark(std::uint32_t zone) {
    if (Tested(zone)) touched_[zone].store(true, std::memory_order_relaxed);
  }
  // Whether any zone of these polygons is still to be found.
  bool AnyOpen(const std::vector<std::uint32_t>& polygons) const {
    // Once this is false for a window, its worker need not gather no-data runs at all.
    return std::any_of(polygons.begin(), polygons.end(), [&](std::uint32_t index) {
      const std::uint32_t zone = polygons_.polygons[index].zone;
      return Tested(zone) && !IsTouched(zone);
    });
  }
  NoDataRuns& Runs() { return runs_; }
  // The polygons' geometric tests against the runs' window, for zones that
  // the counted cells have not found already.
  void TestPolygons(const std::vector<std::uint32_t>& polygons, bool insideClear) {
    if (!runs_.Any()) return;
    for (std::uint32_t index : polygons) {
      const std::uint32_t zone = polygons_.polygons[index].zone;
      // The cheap checks come before the conversion to pixels. A zone of three polygons that is
      // flagged by the first skips the other two.
      if (!Tested(zone) || IsTouched(zone) || !NearNoData(polygons_.polygons[index], runs_)) continue;
      pixels_.Assign(polygons_, index, toPixels_);
      if (PolygonTouchesNoData(polygons_, index, pixels_, runs_, insideClear, scratch_)) Mark(zone);
    }
  }

 private:
  // The polygons and flags are shared by reference; the members from pixels_ on are working
  // storage without a lock, so each worker needs a TouchFinder of its own.
  const ZonePolygons& polygons_;
  std::size_t zones_;
  std::vector<std::atomic<bool>>& touched_;
  PixelTransform toPixels_;
  PixelPolygon pixels_;
  NoDataRuns runs_;
  TouchScratch scratch_;
};

// Tells the sink the zones of the window's slots that share a cell.
void ReportOverlaps(const CountedSpans& spans, const ZoneWindow& window, ZoneClassAccumulator& sink) {
  // The slots are those of the window's latest CollectSpans, so this must run before the next
  // piece is collected.
  if (spans.AnyOverlap()) sink.AddOverlapping(window.ZonesWhere([&](Slot slot) { return spans.Overlaps(slot); }));
}

// Counts windows of a byte raster. Its buffers are reused from piece to piece, so one worker must
// not run two items at once.
class ByteWorker {
 public:
  // touch_ is dropped when no byte stands for no data, so a non-null touch_ implies that
  // noDataByte_ has a value. The initializer of touch_ reads noDataByte_, which must therefore
  // stay declared before it.
  ByteWorker(const ZonePolygons& zones, const ClassRasterInfo& classes, const WindowPlan& plan,
             ZoneClassAccumulator& sink, TouchFinder* touch)
      : zones_(zones), plan_(plan), sink_(sink), window_(zones.grid), reader_(classes.open()),
        noDataByte_(NoDataByte(classes.noData)), touch_(noDataByte_ ? touch : nullptr) {}

  void operator()(int item) {
    const auto& polygons = plan_.Polygons(item);
    if (polygons.empty()) return;  // nothing to count: the class cells are never read
    const std::vector<std::uint32_t>* reaching = nullptr;
    InPieces(
        zones_, polygons, plan_.GetWindow(item),
        [&](const Window& piece, const std::vector<std::uint32_t>& inPiece) {
          // Kept for the counting step below, which is not handed the polygon list; it relies on
          // each piece being counted before the next one is collected.
          reaching = &inPiece;
          return window_.CollectSpans(zones_, inPiece, piece);
        },
        [&](const Window& piece, const std::vector<std::vector<Span>>& spans) { Count(piece, spans, *reaching); });
  }

 private:
  // Each block is counted as soon as it is decoded, span by span; when
  // touches are asked, its no-data runs are kept on the way.
  void Count(const Window& window, const std::vector<std::vector<Span>>& spans,
             const std::vector<std::uint32_t>& polygons) {
    // The tables are sized by the slots CollectSpans has just assigned, so they are set up anew
    // for each piece.
    counts_.Reset(window_.ZonesOfSlot().size());
    counted_.Resolve(spans, window.rows, window_.ExcludingSlot(zones_), window_.ZonesOfSlot().size());
    ReportOverlaps(counted_, window_, sink_);
    // Per row, the first span not yet wholly counted and the last tile's
    // first column: tiles come west to east, so each span is looked at
    // about once per tile it meets (spans that overlap, a few more times).
    next_.assign(static_cast<std::size_t>(window.rows), 0);
    // -1 lies west of every tile column, so a row's first tile never looks like a step back.
    lastColumn_.assign(static_cast<std::size_t>(window.rows), -1);
    // Decided once per piece: other threads may flag zones meanwhile, and the runs must be
    // started, filled and tested together or not at all.
    TouchFinder* touch = touch_ && touch_->AnyOpen(polygons) ? touch_ : nullptr;
    if (touch) touch->Runs().Start(window);
    reader_->ReadByteTiles(window, [&](const ByteTile& tile) {
      const int tileEnd = tile.column0 + tile.columns;
      for (int r = 0; r < tile.rows; ++r) {
        const std::uint8_t* line = tile.cells + static_cast<std::size_t>(r) * tile.stride;
        const std::size_t row = static_cast<std::size_t>(tile.row0 + r);
        const std::vector<Span>& rowSpans = counted_.Row(row);
        std::size_t& k = next_[row];
        // A tile further west than the last one starts again at the row's first span, since k may
        // have passed spans this tile needs: after a tile at column 256, k has skipped a span
        // ending at 200.
        if (tile.column0 < lastColumn_[row]) k = 0;
        lastColumn_[row] = tile.column0;
        while (k < rowSpans.size() && rowSpans[k].to <= tile.column0) ++k;
        // j runs ahead while k stays, as a span may go on into the next tile. With tiles 256 wide,
        // a span [200, 300) gives 56 cells to the tile at 0 and 44 to the tile at 256.
        for (std::size_t j = k; j < rowSpans.size() && rowSpans[j].from < tileEnd; ++j) {
          const Span& span = rowSpans[j];
          const int from = std::max(span.from, tile.column0), to = std::min(span.to, tileEnd);
          counts_.CountSpan(span.slot, line + (from - tile.column0), to - from);
        }
      }
      if (touch)
        touch->Runs().AddTile(tile.row0, tile.column0, tile.cells, tile.rows, tile.columns, tile.stride, *noDataByte_);
    });
    // The counts are complete only here, after the last tile, so marking and adding both wait for
    // it.
    const std::vector<SlotByteCount>& drained = counts_.Drain();
    if (touch) {
      // A counted no-data cell proves the touch without geometry. Marking before TestPolygons
      // spares these zones the costly test.
      for (const SlotByteCount& entry : drained)
        if (entry.byte == *noDataByte_) touch->Mark(window_.ZonesOfSlot()[entry.slot - 1]);
      // Unless cells were taken from a zone, each zone counted every cell
      // whose centre its polygons hold: only borders are left to test.
      touch->TestPolygons(polygons, !counted_.CellsTaken());
    }
    sink_.AddByteCounts(window_.ZonesOfSlot(), drained, noDataByte_);
  }

  const ZonePolygons& zones_;
  const WindowPlan& plan_;
  ZoneClassAccumulator& sink_;
  ZoneWindow window_;
  std::unique_ptr<ClassCells> reader_;
  std::optional<int> noDataByte_;
  TouchFinder* touch_;
  SlotByteCounts counts_;
  CountedSpans counted_;
  std::vector<std::size_t> next_;
  std::vector<int> lastColumn_;
};

// Counts windows of rasters that are not read as bytes. Count leaves the piece's cells and no-data
// counts behind, and Touch works from them.
class ValueWorker {
 public:
  ValueWorker(const ZonePolygons& zones, const ClassRasterInfo& classes, const WindowPlan& plan,
              ZoneClassAccumulator& sink, TouchFinder* touch)
      : zones_(zones), classes_(classes), plan_(plan), sink_(sink), window_(zones.grid), reader_(classes.open()),
        touch_(classes.noData ? touch : nullptr) {}

  void operator()(int item) {
    const auto& polygons = plan_.Polygons(item);
    if (polygons.empty()) return;
    const std::vector<std::uint32_t>* reaching = nullptr;
    InPieces(
        zones_, polygons, plan_.GetWindow(item),
        [&](const Window& piece, const std::vector<std::uint32_t>& inPiece) {
          reaching = &inPiece;
          return window_.CollectSpans(zones_, inPiece, piece);
        },
        [&](const Window& piece, const std::vector<std::vector<Span>>& spans) {
          // Count must come first: Touch reads the values_ and noData_ it sets.
          Count(piece, spans);
          if (touch_ && touch_->AnyOpen(*reaching)) Touch(piece, *reaching);
        });
  }

 private:
  // Classes get window-local numbers (the last one remembered: patches
  // repeat it), counted densely per (class, slot).
  void Count(const Window& window, const std::vector<std::vector<Span>>& spans) {
    // Slots start at 1, so index 0 stays unused: three zones need four entries.
    const std::size_t slotCount = window_.ZonesOfSlot().size() + 1;
    counted_.Resolve(spans, window.rows, window_.ExcludingSlot(zones_), slotCount - 1);
    ReportOverlaps(counted_, window_, sink_);
    noData_.assign(slotCount, 0);
    classIndex_.clear();
    classValues_.clear();
    columns_.clear();
    // NaN equals nothing, so the first cell always goes through the checks. Both are reset per
    // piece because columns_.clear() ends the column pointed to.
    double lastValue = std::numeric_limits<double>::quiet_NaN();
    std::vector<std::uint64_t>* lastColumn = nullptr;
    const double* values = values_ = reader_->ReadDoubles(window);
    for (std::size_t row = 0; row < static_cast<std::size_t>(window.rows); ++row) {
      const double* line = values + row * static_cast<std::size_t>(window.columns);
      for (const Span& span : counted_.Row(row)) {
        for (int column = span.from; column < span.to; ++column) {
          const double value = line[column];
          // Only a change of value costs a lookup. No data leaves the remembered class alone, so
          // 7, no data, 7 looks up class 7 once.
          if (value != lastValue || !lastColumn) {
            if (IsNoData(value, classes_.noData)) {
              ++noData_[span.slot];
              continue;
            }
            // Tested after no data, so that a fractional no-data value is accepted. The limit lies
            // just below 2^53, up to which doubles hold each whole number exactly; NaN fails the
            // first test and infinity the second. Cells outside the spans are not checked.
            if (std::floor(value) != value || std::fabs(value) > 9.0e15)
              throw TabulationError(TabulationError::Kind::NotWholeNumbers,
                                    "The class raster holds values that are not whole numbers");
            // A new class gets the next free column number; a known one keeps its own.
            auto [it, added] = classIndex_.try_emplace(static_cast<std::int64_t>(value), columns_.size());
            if (added) {
              classValues_.push_back(it->first);
              columns_.emplace_back(slotCount, 0);
            }
            lastValue = value;
            // Taken after emplace_back, which may move the columns and leave an earlier pointer
            // dangling.
            lastColumn = &columns_[it->second];
          }
          ++(*lastColumn)[span.slot];
        }
      }
    }
    // Turns [class][slot] into one map per slot, leaving out zero counts, so that a zone gets
    // entries only for classes it meets.
    counts_.assign(slotCount, {});
    for (std::size_t c = 0; c < columns_.size(); ++c)
      for (std::size_t slot = 1; slot < slotCount; ++slot)
        if (columns_[c][slot]) counts_[slot][classValues_[c]] = columns_[c][slot];
    sink_.AddValueTable(window_.ZonesOfSlot(), counts_, noData_);
  }

  // The window's cells are still those Count read.
  void Touch(const Window& window, const std::vector<std::uint32_t>& polygons) {
    for (std::size_t slot = 1; slot < noData_.size(); ++slot)
      if (noData_[slot] > 0) touch_->Mark(window_.ZonesOfSlot()[slot - 1]);
    NoDataRuns& runs = touch_->Runs();
    // Takes the no-data cells of the whole piece, not just those under spans: a polygon may touch
    // a cell whose centre it does not hold.
    runs.Start(window);
    for (int r = 0; r < window.rows; ++r) {
      const double* line = values_ + static_cast<std::size_t>(r) * window.columns;
      for (int c = 0; c < window.columns; ++c)
        if (IsNoData(line[c], classes_.noData)) runs.AddRun(r, c, c + 1);
    }
    // false, where ByteWorker passes what CellsTaken tells: no promise is made here about the
    // cells inside the polygons.
    touch_->TestPolygons(polygons, false);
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
  TouchFinder* touch_;
  CountedSpans counted_;
  // Set by Count for the current piece and not freed here.
  const double* values_ = nullptr;
  std::vector<std::map<std::int64_t, std::uint64_t>> counts_;
  std::vector<std::uint64_t> noData_;
};

}  // namespace

// The grids are compared before any reader is opened, as spans index class cells directly and both
// must share one grid.
ZoneClassCounts CountZoneClasses(const ZonePolygons& zones, std::size_t zoneCount, const ClassRasterInfo& classes,
                                 const TabulationOptions& options, const ProgressCheck& check,
                                 std::size_t touchZones) {
  if (!SameGrid(zones.grid, classes.grid))
    throw TabulationError(TabulationError::Kind::GridsDiffer,
                          "The zone raster's cells do not coincide with the class raster's cells");
  // This reader only tells the cell type; each worker opens its own.
  const bool bytes = classes.open()->HoldsBytes();
  WindowPlan plan(zones, ChooseWindow(options, classes.blockWidth, classes.blockHeight, zones.grid, bytes));
  ZoneClassAccumulator sink(zoneCount);
  // Capped because the flags are copied into a vector of zoneCount entries below.
  touchZones = std::min(touchZones, zoneCount);
  // Sized once, with all flags false: atomics cannot be moved, so this vector cannot grow.
  std::vector<std::atomic<bool>> touched(touchZones);
  WorkerFactory factory = [&]() -> ItemWorker {
    // The returned lambdas hold touch as well, because the worker keeps just a raw pointer to it.
    auto touch = touchZones > 0 ? std::make_shared<TouchFinder>(zones, touchZones, touched) : nullptr;
    if (bytes) {
      auto worker = std::make_shared<ByteWorker>(zones, classes, plan, sink, touch.get());
      return [worker, touch](int item) { (*worker)(item); };
    }
    auto worker = std::make_shared<ValueWorker>(zones, classes, plan, sink, touch.get());
    return [worker, touch](int item) { (*worker)(item); };
  };
  RunParallel(plan.WindowCount(), options.threads, factory, check);
  ZoneClassCounts counts = sink.Finish();
  if (touchZones > 0) {
    // Zones from touchZones on were not tested and stay false.
    counts.touchingNoData.assign(zoneCount, false);
    for (std::size_t zone = 0; zone < touchZones; ++zone) counts.touchingNoData[zone] = touched[zone].load();
  }
  return counts;
}

std::vector<std::uint64_t> CountZoneCells(const ZonePolygons& zones, std::size_t zoneCount,
                                          const TabulationOptions& options, const ProgressCheck& check) {
  // There is no class raster to take a block layout from, so blocks of 256 x 256 stand in.
  WindowPlan plan(zones, ChooseWindow(options, 256, 256, zones.grid, true));
  std::vector<std::uint64_t> cells(zoneCount, 0);
  std::mutex mutex;
  WorkerFactory factory = [&]() -> ItemWorker {
    auto window = std::make_shared<ZoneWindow>(zones.grid);
    auto counted = std::make_shared<CountedSpans>();
    // window and counted are copied in, since they are locals of the factory call; the rest
    // belongs to CountZoneCells, which outlasts the run.
    return [&, window, counted](int item) {
      const auto& polygons = plan.Polygons(item);
      if (polygons.empty()) return;
      InPieces(
          zones, polygons, plan.GetWindow(item),
          [&](const Window& piece, const std::vector<std::uint32_t>& inPiece) {
            return window->CollectSpans(zones, inPiece, piece);
          },
          [&](const Window& piece, const std::vector<std::vector<Span>>& spans) {
            const std::vector<std::uint32_t>& zonesOfSlot = window->ZonesOfSlot();
            counted->Resolve(spans, piece.rows, window->ExcludingSlot(zones), zonesOfSlot.size());
            // Summed per piece without the lock, which is then held only for one addition per
            // slot. A span [3, 8) adds 5.
            std::vector<std::uint64_t> local(zonesOfSlot.size() + 1, 0);
            for (std::size_t row = 0; row < static_cast<std::size_t>(piece.rows); ++row)
              for (const Span& span : counted->Row(row)) local[span.slot] += static_cast<std::uint64_t>(span.to - span.from);
            std::lock_guard lock(mutex);
            for (std::size_t s = 1; s < local.size(); ++s) cells[zonesOfSlot[s - 1]] += local[s];
          });
    };
  };
  RunParallel(plan.WindowCount(), options.threads, factory, check);
  return cells;
}

}  // namespace quaro::tabulation
