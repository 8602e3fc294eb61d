#include "tabulation/zone_class_counts.h"

#include <algorithm>
#include <numeric>

namespace quaro::tabulation {

std::uint64_t ZoneClassCounts::ClassifiedCells(std::size_t zone) const {
  const auto& row = counts[zone];
  return std::accumulate(row.begin(), row.end(), std::uint64_t{0});
}

ZoneClassAccumulator::ZoneClassAccumulator(std::size_t zoneCount)
    : counts_(zoneCount), noData_(zoneCount, 0), cells_(zoneCount, 0) {
  byteColumn_.fill(-1);
}

std::size_t ZoneClassAccumulator::Column(std::int64_t classValue) {
  auto [it, added] = columnOf_.try_emplace(classValue, columnValues_.size());
  if (added) columnValues_.push_back(classValue);
  return it->second;
}

void ZoneClassAccumulator::Add(std::uint32_t zone, std::size_t column, std::uint64_t count) {
  auto& row = counts_[zone];
  // Grown to every column known so far, so that a row is seldom grown under the lock.
  if (row.size() <= column) row.resize(std::max(column + 1, columnValues_.size()), 0);
  row[column] += count;
  cells_[zone] += count;
}

void ZoneClassAccumulator::AddByteCounts(const std::vector<std::uint32_t>& zonesOfSlot,
                                         const std::vector<SlotByteCount>& counts, std::optional<int> noDataByte) {
  std::lock_guard lock(mutex_);
  for (const SlotByteCount& entry : counts) {
    const std::uint32_t zone = zonesOfSlot[entry.slot - 1];
    if (entry.byte == noDataByte) {
      noData_[zone] += entry.count;
      cells_[zone] += entry.count;
      continue;
    }
    if (byteColumn_[entry.byte] < 0) byteColumn_[entry.byte] = static_cast<int>(Column(entry.byte));
    Add(zone, static_cast<std::size_t>(byteColumn_[entry.byte]), entry.count);
  }
}

void ZoneClassAccumulator::AddValueTable(const std::vector<std::uint32_t>& zonesOfSlot,
                                         const std::vector<std::map<std::int64_t, std::uint64_t>>& classCounts,
                                         const std::vector<std::uint64_t>& noData) {
  std::lock_guard lock(mutex_);
  for (std::size_t slot = 1; slot <= zonesOfSlot.size(); ++slot) {
    const std::uint32_t zone = zonesOfSlot[slot - 1];
    for (const auto& [value, count] : classCounts[slot]) Add(zone, Column(value), count);
    noData_[zone] += noData[slot];
    cells_[zone] += noData[slot];
  }
}

ZoneClassCounts ZoneClassAccumulator::Finish() {
  std::lock_guard lock(mutex_);
  ZoneClassCounts result;
  std::vector<std::size_t> order(columnValues_.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return columnValues_[a] < columnValues_[b]; });
  for (std::size_t column : order) result.classValues.push_back(columnValues_[column]);
  // Each zone's row is put in ascending order where it is: no fresh memory
  // for 20,000 rows at the serial end of the pass.
  std::vector<std::uint64_t> sorted(order.size());
  for (auto& row : counts_) {
    if (row.empty()) continue;
    for (std::size_t k = 0; k < order.size(); ++k) sorted[k] = order[k] < row.size() ? row[order[k]] : 0;
    row.assign(sorted.begin(), sorted.end());
  }
  result.counts = std::move(counts_);
  result.noDataCells = std::move(noData_);
  result.zoneCells = std::move(cells_);
  return result;
}

}  // namespace quaro::tabulation
