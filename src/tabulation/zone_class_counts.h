// The class counts: cells per (zone, class) pair, gathered from the windows of all threads.
//
// Threads finish windows in any order. Each window adds its own small table
// under one lock; a zone lives in a few windows only, so the lock is rarely
// contended. Each zone keeps only the classes it holds, the first in place
// and the others chained, so that a million small zones cost little more
// than 16 bytes each, not a row of every class.

#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "tabulation/slot_byte_counts.h"

namespace quaro::tabulation {

// One zone's count of one class, and where its zone's next one is.
struct ClassCount {
  std::uint32_t classIndex = 0;  // into classValues (while counting: the order classes were met)
  std::uint32_t next = 0;        // 1 + the next one's place in ZoneClassCounts::more; 0: the last
  std::uint64_t count = 0;       // 0 only where a zone has no count at all
};

struct ZoneClassCounts {
  std::vector<std::int64_t> classValues;  // ascending
  // [zone]: its first non-zero count, the others chained through more.
  std::vector<ClassCount> first;
  std::vector<ClassCount> more;
  std::vector<std::uint64_t> noDataCells;  // [zone]
  std::vector<std::uint64_t> zoneCells;    // [zone]: every cell of the zone inside the grid
  std::vector<bool> touchingNoData;        // [zone], when the pass was asked; else empty
  // The zones that share a counted cell with another zone (the excluding
  // zone aside), ascending.
  std::vector<std::uint32_t> overlapping;

  std::size_t ZoneCount() const { return first.size(); }
  // visit(class index, count) for each non-zero count of the zone, in no set order.
  template <class Visit>
  void ForEach(std::size_t zone, Visit&& visit) const {
    if (first[zone].count == 0) return;
    for (const ClassCount* entry = &first[zone];; entry = &more[entry->next - 1]) {
      visit(entry->classIndex, entry->count);
      if (entry->next == 0) return;
    }
  }
  std::uint64_t Count(std::size_t zone, std::size_t classIndex) const;
  std::uint64_t ClassifiedCells(std::size_t zone) const;
  // Class index k becomes index[k] everywhere.
  void RenumberClasses(const std::vector<std::uint32_t>& index);
};

class ZoneClassAccumulator {
 public:
  explicit ZoneClassAccumulator(std::size_t zoneCount);

  // A byte window's counts: slot s (from 1) for zone zonesOfSlot[s - 1];
  // the no-data byte's counts go to the no-data cells.
  void AddByteCounts(const std::vector<std::uint32_t>& zonesOfSlot, const std::vector<SlotByteCount>& counts,
                     std::optional<int> noDataByte);
  // A window of any type: per slot, counts by class value, and no-data cells.
  void AddValueTable(const std::vector<std::uint32_t>& zonesOfSlot,
                     const std::vector<std::map<std::int64_t, std::uint64_t>>& classCounts,
                     const std::vector<std::uint64_t>& noData);
  // Zones that share a cell with another.
  void AddOverlapping(const std::vector<std::uint32_t>& zones);
  // The counts, class values ascending.
  ZoneClassCounts Finish();

 private:
  std::uint32_t Column(std::int64_t classValue);
  void Add(std::uint32_t zone, std::uint32_t column, std::uint64_t count);

  std::mutex mutex_;
  std::map<std::int64_t, std::uint32_t> columnOf_;
  std::array<int, 256> byteColumn_;
  std::vector<std::int64_t> columnValues_;
  std::vector<ClassCount> first_;
  std::vector<ClassCount> more_;
  std::vector<std::uint64_t> noData_;
  std::vector<std::uint64_t> cells_;
  std::vector<std::uint32_t> overlapping_;
};

}  // namespace quaro::tabulation
