/*
 * Counts, for each land-cover class, how many cells hold each whole impervious percentage. The
 * grid is split into windows that threads work through in parallel, each thread with its own
 * readers and counts, so counting needs no lock. Byte grids are tallied in a table of value pairs,
 * which FoldPairs turns into histograms afterwards; other grids, and windows the impervious grid
 * covers only in part, are counted as doubles straight into histograms. Values outside 0-100 don't
 * stop the pass: they are collected and raised as one error once all threads are merged.
 */
#include "calibration/calibration_pass.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "calibration/calibration_error.h"
#include "tabulation/pass_setup.h"
#include "tabulation/zone_window.h"

namespace quaro::calibration {
namespace {

using tabulation::Window;

constexpr int kNoByte = 256;  // never a byte's value

// Falls back to 256 when there is no no-data byte, so that the loops can compare each byte with it
// and simply never match.
int NoDataByte(const std::optional<double>& noData) { return tabulation::NoDataByte(noData).value_or(kNoByte); }

using tabulation::IsNoData;

// Whole numbers print without decimals, 255 as "255", while 0.5 prints as "0.500000". The 1e15
// limit keeps the cast to an integer in range.
std::string NumberText(double value) {
  if (std::floor(value) == value && std::fabs(value) < 1e15) return std::to_string(static_cast<std::int64_t>(value));
  return std::to_string(value);
}

// Counted cells whose impervious value lies outside 0-100: how many, the
// first in the impervious grid's row order, and the range of their values.
struct OutOfRange {
  std::uint64_t count = 0;
  // Starts at the largest row, so the first real cell noted always comes before it.
  std::int64_t row = std::numeric_limits<std::int64_t>::max();
  std::int64_t column = 0;
  double value = 0;
  double lowest = std::numeric_limits<double>::infinity();
  double highest = -std::numeric_limits<double>::infinity();

  // Compares by row, then column, so the result is the same whichever thread or window reports
  // first.
  void NoteFirst(std::int64_t r, std::int64_t c, double v) {
    if (r < row || (r == row && c < column)) row = r, column = c, value = v;
  }
  void NoteValues(double v, std::uint64_t cells) {
    count += cells;
    lowest = std::min(lowest, v);
    highest = std::max(highest, v);
  }
  void Merge(const OutOfRange& other) {
    // A record with count 0 is skipped whole, its place included. Byte windows note only the place
    // while counting and get their count in FoldPairs, so folding has to come before merging.
    if (other.count == 0) return;
    NoteFirst(other.row, other.column, other.value);
    count += other.count;
    lowest = std::min(lowest, other.lowest);
    highest = std::max(highest, other.highest);
  }
  [[noreturn]] void Raise() const {
    std::string message = "The impervious grid holds " + std::to_string(count) + (count == 1 ? " cell" : " cells") +
                          " outside 0-100; the first is at column " + std::to_string(column) + ", row " +
                          std::to_string(row) + " (value " + NumberText(value) + ").";
    // Equal bounds mean all the out-of-range cells share one value, which may well be a no-data
    // marker. With mixed values, such as 101 and 255, declaring one wouldn't cure the rest, so no
    // advice is given.
    if (lowest == highest)
      message += " If " + NumberText(value) + " marks cells without data, declare it as the grid's no-data value " +
                 "(for instance: gdal_edit.py -a_nodata " + NumberText(value) + " on the file).";
    throw CalibrationError(message);
  }
};

// What one thread counted.
struct ThreadCounts {
  std::vector<std::uint64_t> pairs;  // bytes only: [class byte << 8 | impervious byte]
  ClassHistograms histograms;
  OutOfRange outOfRange;
};

class PairWorker {
 public:
  // Each worker opens its own two readers. bytes_ is initialized from them, so it must stay
  // declared after classes_ and values_.
  PairWorker(const LandCoverSource& landCover, const ImperviousSource& impervious,
             const tabulation::ZonePolygons* within, const tabulation::WindowPlan& plan, ThreadCounts& counts)
      : landCover_(landCover), impervious_(impervious), within_(within), plan_(plan), counts_(counts),
        classes_(landCover.open()), values_(impervious.open()), zoneWindow_(landCover.grid),
        classNoData_(NoDataByte(landCover.noData)), valueNoData_(NoDataByte(impervious.noData)),
        bytes_(classes_->HoldsBytes() && values_->HoldsBytes()) {
    // 65,536 counters of 8 bytes, or 512 KiB for each thread; taken only when both grids hold
    // bytes.
    if (bytes_) counts_.pairs.assign(256 * 256, 0);
  }

  void operator()(int item) {
    const Window& window = plan_.GetWindow(item);
    const std::vector<tabulation::Slot>* slots = nullptr;
    if (within_) {
      const auto& polygons = plan_.Polygons(item);
      if (polygons.empty()) return;
      // Every polygon is zone 0, so that one slot always suffices.
      slots = zoneWindow_.Burn(*within_, polygons, window);
      if (!slots) throw CalibrationError("The units could not be laid on the grid");
    }
    // The same cells in the impervious grid's numbering: window row 10 with a row offset of -3 is
    // its row 7. The result may lie partly or wholly outside that grid.
    const Window shifted{window.row0 + impervious_.rowOffset, window.column0 + impervious_.columnOffset, window.rows,
                         window.columns};
    // The byte path needs full cover, because a byte has no spare value to mark a cell the
    // impervious grid doesn't reach. Such windows go through doubles, where NaN does that.
    if (bytes_ && Covers(shifted))
      CountBytes(window, shifted, slots);
    else
      CountValues(window, shifted, slots);
  }

 private:
  bool Covers(const Window& w) const {
    return w.row0 >= 0 && w.column0 >= 0 && w.row0 + w.rows <= impervious_.rows &&
           w.column0 + w.columns <= impervious_.columns;
  }

  void CountBytes(const Window& window, const Window& shifted, const std::vector<tabulation::Slot>* slots) {
    const std::uint8_t* classes = classes_->ReadBytes(window);
    const std::uint8_t* values = values_->ReadBytes(shifted);
    const std::size_t cells = static_cast<std::size_t>(window.CellCount());
    std::uint64_t* pairs = counts_.pairs.data();
    const int noData = valueNoData_;
    unsigned suspect = 0;
    if (!slots) {
      for (std::size_t i = 0; i < cells; ++i) {
        // Class 41 with value 30 lands at 41 * 256 + 30 = 10526. No-data pairs are tallied too and
        // dropped in FoldPairs, which keeps this loop free of branches.
        ++pairs[static_cast<std::size_t>(classes[i]) << 8 | values[i]];
        suspect |= static_cast<unsigned>(values[i] > 100) & static_cast<unsigned>(values[i] != noData);
      }
    } else {
      const tabulation::Slot* in = slots->data();
      for (std::size_t i = 0; i < cells; ++i) {
        // Slot 0 means the cell lies in none of the polygons.
        if (!in[i]) continue;
        ++pairs[static_cast<std::size_t>(classes[i]) << 8 | values[i]];
        suspect |= static_cast<unsigned>(values[i] > 100) & static_cast<unsigned>(values[i] != noData);
      }
    }
    // The table counts out-of-range cells; only the first one's place is
    // looked for here, in the rare window that holds any.
    if (!suspect) return;
    for (int r = 0; r < window.rows; ++r)
      for (int c = 0; c < window.columns; ++c) {
        const std::size_t i = static_cast<std::size_t>(r) * window.columns + c;
        // The suspect flag ignores the class, so a window may be searched only to find that its
        // high values all lie on no-data classes. Those are skipped here, as FoldPairs skips them
        // in the count.
        if ((slots && !(*slots)[i]) || classes[i] == classNoData_ || values[i] <= 100 || values[i] == noData) continue;
        NoteFirst(shifted.row0 + r, shifted.column0 + c, values[i]);
        // In a file stored the other way round, its first may lie further on.
        if (!impervious_.rowsFromSouth && !impervious_.columnsFromEast) return;
      }
  }

  // An out-of-range cell, named as the impervious grid's file numbers it.
  void NoteFirst(std::int64_t row, std::int64_t column, double value) {
    // Mirrors the index back to the file's order: with 100 rows stored from the south, row 0 here
    // is row 99 in the file.
    if (impervious_.rowsFromSouth) row = impervious_.rows - 1 - row;
    if (impervious_.columnsFromEast) column = impervious_.columns - 1 - column;
    counts_.outOfRange.NoteFirst(row, column, value);
  }

  // The impervious cells of the shifted window as doubles, NaN where the
  // grid doesn't reach; nullptr when it reaches none of them.
  const double* ReadValues(const Window& shifted) {
    if (Covers(shifted)) return values_->ReadDoubles(shifted);
    const int r0 = std::max(shifted.row0, 0), r1 = std::min(shifted.row0 + shifted.rows, impervious_.rows);
    const int c0 = std::max(shifted.column0, 0), c1 = std::min(shifted.column0 + shifted.columns, impervious_.columns);
    if (r0 >= r1 || c0 >= c1) return nullptr;
    const double* part = values_->ReadDoubles({r0, c0, r1 - r0, c1 - c0});
    // NaN marks the cells outside the grid, and CountValues skips them. For a window of 5 rows
    // starting at row -2, rows 0 to 2 are read and copied into padded rows 2 to 4.
    padded_.assign(static_cast<std::size_t>(shifted.CellCount()), std::numeric_limits<double>::quiet_NaN());
    for (int r = r0; r < r1; ++r)
      std::copy_n(part + static_cast<std::size_t>(r - r0) * (c1 - c0), c1 - c0,
                  padded_.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(r - shifted.row0) *
                                                                    shifted.columns + (c0 - shifted.column0)));
    return padded_.data();
  }

  void CountValues(const Window& window, const Window& shifted, const std::vector<tabulation::Slot>* slots) {
    const double* values = ReadValues(shifted);
    if (!values) return;
    // Read after the impervious cells: the pointer stays valid until this reader's next read.
    const double* classes = classes_->ReadDoubles(window);
    // Neighbouring cells often share a class, so the histogram is looked up again only when the
    // class changes. NaN equals nothing, so the first counted cell always does the lookup.
    double lastClass = std::numeric_limits<double>::quiet_NaN();
    Histogram* histogram = nullptr;
    for (int r = 0; r < window.rows; ++r)
      for (int c = 0; c < window.columns; ++c) {
        const std::size_t i = static_cast<std::size_t>(r) * window.columns + c;
        if (slots && !(*slots)[i]) continue;
        const double classValue = classes[i], value = values[i];
        if (std::isnan(value) || IsNoData(value, impervious_.noData) || IsNoData(classValue, landCover_.noData))
          continue;
        // Tested before the class is checked or used as a key, so an out-of-range cell never
        // reaches a histogram index.
        if (value < 0 || value > 100) {
          NoteFirst(shifted.row0 + r, shifted.column0 + c, value);
          counts_.outOfRange.NoteValues(value, 1);
          continue;
        }
        if (classValue != lastClass || !histogram) {
          // Up to 9.0e15, just under 2^53, a double holds each whole number exactly, so the cast
          // below can't merge two classes.
          if (std::floor(classValue) != classValue || std::fabs(classValue) > 9.0e15)
            throw CalibrationError("The land-cover grid holds values that are not whole numbers");
          histogram = &counts_.histograms.Of(static_cast<std::int64_t>(classValue));
          lastClass = classValue;
        }
        // The fraction is cut off: 37.9 counts under 37, and only exactly 100 counts under 100.
        ++(*histogram)[static_cast<std::size_t>(value)];
      }
  }

  const LandCoverSource& landCover_;
  const ImperviousSource& impervious_;
  const tabulation::ZonePolygons* within_;
  const tabulation::WindowPlan& plan_;
  ThreadCounts& counts_;
  std::unique_ptr<tabulation::ClassCells> classes_;
  std::unique_ptr<tabulation::ClassCells> values_;
  tabulation::ZoneWindow zoneWindow_;
  int classNoData_;
  int valueNoData_;
  bool bytes_;
  std::vector<double> padded_;
};

// The byte table of a thread folded into its histograms and out-of-range counts.
void FoldPairs(ThreadCounts& counts, int classNoData, int valueNoData) {
  if (counts.pairs.empty()) return;
  for (int classByte = 0; classByte < 256; ++classByte) {
    if (classByte == classNoData) continue;
    const std::uint64_t* row = counts.pairs.data() + static_cast<std::size_t>(classByte) * 256;
    bool any = false;
    for (int value = 0; value < 256 && !any; ++value) any = row[value] && value != valueNoData;
    // Leaves out classes with no cells or only no-data cells, so they get no histogram.
    if (!any) continue;
    Histogram* histogram = nullptr;
    for (int value = 0; value < 256; ++value) {
      if (!row[value] || value == valueNoData) continue;
      if (value > 100) {
        // Adds the count and range that CountBytes left out; it noted only the first cell's place.
        counts.outOfRange.NoteValues(value, row[value]);
        continue;
      }
      // Created at the first value within 0-100, so a class with only out-of-range cells adds no
      // empty histogram.
      if (!histogram) histogram = &counts.histograms.Of(classByte);
      (*histogram)[static_cast<std::size_t>(value)] += row[value];
    }
  }
  counts.pairs = {};
}

}  // namespace

ClassHistograms CountImperviousByClass(const LandCoverSource& landCover, const ImperviousSource& impervious,
                                       const tabulation::ZonePolygons* within, const PassOptions& options,
                                       const tabulation::ProgressCheck& check) {
  // Opens both grids just to learn the cell type, which ChooseWindow takes into account.
  const bool bytes = landCover.open()->HoldsBytes() && impervious.open()->HoldsBytes();
  tabulation::ZonePolygons everywhere;
  everywhere.grid = landCover.grid;
  const tabulation::WindowSize window = tabulation::ChooseWindow(
      {options.threads, options.window}, landCover.blockWidth, landCover.blockHeight, landCover.grid, bytes);
  const tabulation::WindowPlan plan(within ? *within : everywhere, window);

  std::mutex mutex;
  std::vector<std::unique_ptr<ThreadCounts>> threads;
  tabulation::WorkerFactory factory = [&]() -> tabulation::ItemWorker {
    ThreadCounts* counts = nullptr;
    {
      // Guards only the growth of the list. Each ThreadCounts sits behind its own pointer, so its
      // address holds when the vector reallocates and its worker can write to it without the lock.
      std::lock_guard lock(mutex);
      counts = threads.emplace_back(std::make_unique<ThreadCounts>()).get();
    }
    // Shared, because the returned lambda must be copyable and PairWorker, which owns its readers
    // through unique_ptr, is not.
    auto worker = std::make_shared<PairWorker>(landCover, impervious, within, plan, *counts);
    return [worker](int item) { (*worker)(item); };
  };
  tabulation::RunParallel(plan.WindowCount(), options.threads, factory, check);

  ClassHistograms merged;
  OutOfRange outOfRange;
  for (auto& counts : threads) {
    // Runs once RunParallel has returned, on one thread, and before both merges, which need the
    // folded counts.
    FoldPairs(*counts, NoDataByte(landCover.noData), NoDataByte(impervious.noData));
    merged.Merge(counts->histograms);
    outOfRange.Merge(counts->outOfRange);
  }
  // Raised only now, so that the message gives the total and the first cell of the whole pass, not
  // those of one thread.
  if (outOfRange.count > 0) outOfRange.Raise();
  return merged;
}

}  // namespace quaro::calibration
