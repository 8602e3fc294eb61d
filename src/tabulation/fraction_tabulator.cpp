/*
 * Weighs the classes in each zone by the area its polygons cover. WeighZoneClasses checks the
 * grids, plans the windows and runs workers over them; a worker takes each window in pieces, reads
 * the class cells, and lets the polygon coverage drive the counting. Whole cells add 1 and
 * boundary cells their fraction, and the totals per slot and class go to a shared sink, along with
 * the zones found overlapping. Byte rasters use a flat table, others a map per slot.
 */
#include "tabulation/fraction_tabulator.h"

#include <cmath>
#include <memory>
#include <unordered_map>

#include "tabulation/fraction_overlaps.h"
#include "tabulation/pass_setup.h"
#include "tabulation/slot_byte_counts.h"
#include "tabulation/tabulation_error.h"
#include "tabulation/window_plan.h"
#include "tabulation/zone_window.h"

namespace quaro::tabulation {
namespace {

// The buffers are reused from piece to piece, so calls on one worker must not run at the same
// time. The zones, classes, plan and sink are held by reference and must outlive it.
class FractionWorker {
 public:
  FractionWorker(const ZonePolygons& zones, const ClassRasterInfo& classes, const WindowPlan& plan,
                 ZoneClassWeightAccumulator& sink)
      : zones_(zones), classes_(classes), plan_(plan), sink_(sink), window_(zones.grid), reader_(classes.open()),
        bytes_(reader_->HoldsBytes()), noDataByte_(NoDataByte(classes.noData)) {}

  void operator()(int item) {
    const auto& polygons = plan_.Polygons(item);
    if (polygons.empty()) return;
    InPieces(
        zones_, polygons, plan_.GetWindow(item),
        [&](const Window& piece, const std::vector<std::uint32_t>& inPiece) {
          return window_.PrepareCoverage(zones_, inPiece, piece) ? &inPiece : nullptr;
        },
        [&](const Window& piece, const std::vector<std::uint32_t>& inPiece) {
          // Entries and overlaps are gathered per piece, because slot numbers mean something only
          // together with the ZonesOfSlot passed to the sink with them.
          out_.clear();
          overlaps_.Start(piece.rows, window_.ZonesOfSlot().size());
          if (bytes_)
            CountBytes(piece, inPiece);
          else
            CountValues(piece, inPiece);
          sink_.Add(window_.ZonesOfSlot(), out_);
          ReportOverlaps();
        });
  }

 private:
  // The class cells are read first, so that each polygon's cells are
  // counted as its coverage gives them, with nothing kept in between.
  void CountBytes(const Window& window, const std::vector<std::uint32_t>& polygons) {
    const std::size_t slots = window_.ZonesOfSlot().size();
    counts_.Reset(slots);
    // Slots count from 1, hence the extra block of 256. The table only grows, and new entries
    // start at zero as the touched test below requires.
    if (weights_.size() < (slots + 1) * 256) weights_.resize((slots + 1) * 256, 0.0);
    const std::uint8_t* cells = reader_->ReadBytes(window);
    const auto columns = static_cast<std::size_t>(window.columns);
    double* weights = weights_.data();
    for (std::size_t k = 0; k < polygons.size(); ++k)
      window_.Cover(
          zones_, polygons[k], k, window,
          [&](int row, int from, int to, Slot slot) {
            overlaps_.Whole(row, from, to, slot);
            counts_.CountSpan(slot, cells + static_cast<std::size_t>(row) * columns + from, to - from);
          },
          [&](int row, int column, Slot slot, double fraction) {
            overlaps_.Part(row, column, slot, fraction);
            // Slot 2 with byte 7 lands at 2 * 256 + 7 = 519; the drain below gets them back as 519
            // / 256 = 2 and 519 % 256 = 7.
            const std::size_t at = static_cast<std::size_t>(slot) * 256 + cells[static_cast<std::size_t>(row) * columns + column];
            // Fractions are above zero, so an entry reads zero only before its first addition and
            // is listed once.
            if (weights[at] == 0) touched_.push_back(at);
            weights[at] += fraction;
          });
    auto isNoData = [&](int byte) { return noDataByte_ && *noDataByte_ == byte; };
    // Whole cells and fractions of the same slot and byte go out as separate entries, which have
    // to be added together later.
    for (const SlotByteCount& entry : counts_.Drain())
      out_.push_back({entry.slot, isNoData(entry.byte), entry.byte, static_cast<double>(entry.count)});
    for (std::size_t at : touched_) {
      const int byte = static_cast<int>(at % 256);
      out_.push_back({static_cast<Slot>(at / 256), isNoData(byte), byte, weights_[at]});
      // Clearing just the touched entries keeps the table zero for the next piece without a pass
      // over all of it.
      weights_[at] = 0;
    }
    touched_.clear();
  }

  void CountValues(const Window& window, const std::vector<std::uint32_t>& polygons) {
    const std::size_t slots = window_.ZonesOfSlot().size();
    byValue_.assign(slots + 1, {});
    noData_.assign(slots + 1, 0.0);
    const double* cells = reader_->ReadDoubles(window);
    const auto columns = static_cast<std::size_t>(window.columns);
    auto add = [&](Slot slot, double value, double weight) {
      // Comes before the whole-number test, so that a no-data value with a fractional part is not
      // refused.
      if (IsNoData(value, classes_.noData)) {
        noData_[slot] += weight;
        return;
      }
      // The bound lies just below 2^53, up to which a double holds every whole number, so the cast
      // to int64 is exact. Infinities fail the bound, and a NaN not taken as no data fails the
      // comparison with its floor.
      if (std::floor(value) != value || std::fabs(value) > 9.0e15)
        throw TabulationError(TabulationError::Kind::NotWholeNumbers,
                              "The class raster holds values that are not whole numbers");
      byValue_[slot][static_cast<std::int64_t>(value)] += weight;
    };
    for (std::size_t k = 0; k < polygons.size(); ++k)
      window_.Cover(
          zones_, polygons[k], k, window,
          [&](int row, int from, int to, Slot slot) {
            overlaps_.Whole(row, from, to, slot);
            const double* line = cells + static_cast<std::size_t>(row) * columns;
            for (int c = from; c < to; ++c) add(slot, line[c], 1.0);
          },
          [&](int row, int column, Slot slot, double fraction) {
            overlaps_.Part(row, column, slot, fraction);
            add(slot, cells[static_cast<std::size_t>(row) * columns + column], fraction);
          });
    for (std::size_t slot = 1; slot <= slots; ++slot) {
      for (const auto& [value, weight] : byValue_[slot]) out_.push_back({static_cast<Slot>(slot), false, value, weight});
      // The 0 only fills the value's place; the flag marks the entry as no data.
      if (noData_[slot] > 0) out_.push_back({static_cast<Slot>(slot), true, 0, noData_[slot]});
    }
  }

  void ReportOverlaps() {
    overlaps_.Finish();
    if (!overlaps_.AnyOverlap()) return;
    sink_.AddOverlapping(window_.ZonesWhere([&](Slot slot) { return overlaps_.Overlaps(slot); }));
  }

  const ZonePolygons& zones_;
  const ClassRasterInfo& classes_;
  const WindowPlan& plan_;
  ZoneClassWeightAccumulator& sink_;
  FractionOverlaps overlaps_;
  ZoneWindow window_;
  // Must stay declared before bytes_, whose initializer asks the reader for its cell type.
  std::unique_ptr<ClassCells> reader_;
  bool bytes_;
  std::optional<int> noDataByte_;
  SlotByteCounts counts_;
  std::vector<double> weights_;  // [slot * 256 + byte], zero between windows
  std::vector<std::size_t> touched_;
  std::vector<std::unordered_map<std::int64_t, double>> byValue_;  // [slot]
  std::vector<double> noData_;                                    // [slot]
  std::vector<SlotClassWeight> out_;
};

}  // namespace

ZoneClassWeights WeighZoneClasses(const ZonePolygons& zones, std::size_t zoneCount, const ClassRasterInfo& classes,
                                  const TabulationOptions& options, const ProgressCheck& check) {
  // The workers index class cells by window rows and columns of the zone grid, which holds only if
  // the two grids coincide.
  if (!SameGrid(zones.grid, classes.grid))
    throw TabulationError(TabulationError::Kind::GridsDiffer,
                          "The zone raster's cells do not coincide with the class raster's cells");
  // This reader is opened just to learn the cell type for choosing the window, and is gone after
  // the statement; the workers open their own.
  const bool bytes = classes.open()->HoldsBytes();
  WindowPlan plan(zones, ChooseWindow(options, classes.blockWidth, classes.blockHeight, zones.grid, bytes));
  ZoneClassWeightAccumulator sink(zoneCount);
  WorkerFactory factory = [&]() -> ItemWorker {
    // FractionWorker owns its reader through a unique_ptr and cannot be copied; sharing it lets
    // the returned callable be copied, with the copies using one worker.
    auto worker = std::make_shared<FractionWorker>(zones, classes, plan, sink);
    return [worker](int item) { (*worker)(item); };
  };
  RunParallel(plan.WindowCount(), options.threads, factory, check);
  return sink.Finish();
}

}  // namespace quaro::tabulation
