// The class counts: cells per (zone, class) pair, gathered from the windows of all threads.
//
// Threads finish windows in any order. Each window adds its own small table
// under one lock; a zone lives in a few windows only, so the lock is rarely
// contended.

#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "tabulation/slot_byte_counts.h"

namespace quaro::tabulation {

struct ZoneClassCounts {
  std::vector<std::int64_t> classValues;           // ascending
  std::vector<std::vector<std::uint64_t>> counts;  // [zone][class]; shorter rows are zeros
  std::vector<std::uint64_t> noDataCells;          // [zone]
  std::vector<std::uint64_t> zoneCells;            // [zone]: every cell of the zone inside the grid
  std::vector<bool> touchingNoData;                // [zone], when the pass was asked; else empty

  std::uint64_t Count(std::size_t zone, std::size_t classIndex) const {
    const auto& row = counts[zone];
    return classIndex < row.size() ? row[classIndex] : 0;
  }
  std::uint64_t ClassifiedCells(std::size_t zone) const;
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
  // The counts, class values ascending.
  ZoneClassCounts Finish();

 private:
  std::size_t Column(std::int64_t classValue);
  void Add(std::uint32_t zone, std::size_t column, std::uint64_t count);

  std::mutex mutex_;
  std::map<std::int64_t, std::size_t> columnOf_;
  std::array<int, 256> byteColumn_;
  std::vector<std::int64_t> columnValues_;
  std::vector<std::vector<std::uint64_t>> counts_;
  std::vector<std::uint64_t> noData_;
  std::vector<std::uint64_t> cells_;
};

}  // namespace quaro::tabulation
