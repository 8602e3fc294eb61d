/*
 * Merges the windows' tables into one chain of class counts per zone. The Add calls lock, give
 * each class value a column in the order met, and extend the zone's chain; Finish sorts the
 * values, renumbers the chains to match and moves everything out, so it comes last and once.
 */
#include "tabulation/zone_class_counts.h"

#include <algorithm>
#include <numeric>

namespace quaro::tabulation {

std::uint64_t ZoneClassCounts::Count(std::size_t zone, std::size_t classIndex) const {
  std::uint64_t found = 0;
  ForEach(zone, [&](std::uint32_t index, std::uint64_t count) {
    if (index == classIndex) found = count;
  });
  return found;
}

std::uint64_t ZoneClassCounts::ClassifiedCells(std::size_t zone) const {
  std::uint64_t cells = 0;
  ForEach(zone, [&](std::uint32_t, std::uint64_t count) { cells += count; });
  return cells;
}

void ZoneClassCounts::RenumberClasses(const std::vector<std::uint32_t>& index) {
  // A zone without counts keeps class index 0, which index may not hold when no class was met at
  // all.
  for (ClassCount& entry : first)
    if (entry.count > 0) entry.classIndex = index[entry.classIndex];
  for (ClassCount& entry : more) entry.classIndex = index[entry.classIndex];
}

ZoneClassAccumulator::ZoneClassAccumulator(std::size_t zoneCount)
    : first_(zoneCount), noData_(zoneCount, 0), cells_(zoneCount, 0) {
  byteColumn_.fill(-1);
}

std::uint32_t ZoneClassAccumulator::Column(std::int64_t classValue) {
  auto [it, added] = columnOf_.try_emplace(classValue, static_cast<std::uint32_t>(columnValues_.size()));
  if (added) columnValues_.push_back(classValue);
  return it->second;
}

// Takes no lock itself: the callers hold mutex_, as they do for Column.
void ZoneClassAccumulator::Add(std::uint32_t zone, std::uint32_t column, std::uint64_t count) {
  cells_[zone] += count;
  ClassCount* entry = &first_[zone];
  if (entry->count == 0) {
    *entry = {column, 0, count};
    return;
  }
  for (;;) {
    if (entry->classIndex == column) {
      entry->count += count;
      return;
    }
    if (entry->next == 0) {
      // Set before push_back, which may move more_ and leave entry dangling. With 5 entries in
      // more_, next becomes 6 and leads to more_[5]; the offset keeps 0 free to mean the end.
      entry->next = static_cast<std::uint32_t>(more_.size()) + 1;
      more_.push_back({column, 0, count});
      return;
    }
    entry = &more_[entry->next - 1];
  }
}

void ZoneClassAccumulator::AddByteCounts(const std::vector<std::uint32_t>& zonesOfSlot,
                                         const std::vector<SlotByteCount>& counts, std::optional<int> noDataByte) {
  std::lock_guard lock(mutex_);
  for (const SlotByteCount& entry : counts) {
    const std::uint32_t zone = zonesOfSlot[entry.slot - 1];
    // An empty noDataByte equals no byte, so every count is then a class count.
    if (entry.byte == noDataByte) {
      noData_[zone] += entry.count;
      // Add is bypassed here, so the zone's total is kept by hand.
      cells_[zone] += entry.count;
      continue;
    }
    // Remembers the column per byte to spare the map lookup; Column still assigns it, so a byte
    // and an equal value from AddValueTable share one column.
    if (byteColumn_[entry.byte] < 0) byteColumn_[entry.byte] = static_cast<int>(Column(entry.byte));
    Add(zone, static_cast<std::uint32_t>(byteColumn_[entry.byte]), entry.count);
  }
}

void ZoneClassAccumulator::AddValueTable(const std::vector<std::uint32_t>& zonesOfSlot,
                                         const std::vector<std::map<std::int64_t, std::uint64_t>>& classCounts,
                                         const std::vector<std::uint64_t>& noData) {
  std::lock_guard lock(mutex_);
  for (std::size_t slot = 1; slot <= zonesOfSlot.size(); ++slot) {
    const std::uint32_t zone = zonesOfSlot[slot - 1];
    // Slot 0 stands for no zone, so classCounts and noData need one entry more than zonesOfSlot.
    for (const auto& [value, count] : classCounts[slot]) Add(zone, Column(value), count);
    noData_[zone] += noData[slot];
    cells_[zone] += noData[slot];
  }
}

void ZoneClassAccumulator::AddOverlapping(const std::vector<std::uint32_t>& zones) {
  std::lock_guard lock(mutex_);
  overlapping_.insert(overlapping_.end(), zones.begin(), zones.end());
}

ZoneClassCounts ZoneClassAccumulator::Finish() {
  std::lock_guard lock(mutex_);
  ZoneClassCounts result;
  std::vector<std::uint32_t> order(columnValues_.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return columnValues_[a] < columnValues_[b]; });
  std::vector<std::uint32_t> rank(order.size());
  for (std::uint32_t k = 0; k < order.size(); ++k) {
    // Values met as 30, 10, 20 have columns 0, 1, 2; order is 1, 2, 0, so column 0 gets rank 2.
    // Only class indices change: the chain links stay valid because more keeps its order.
    rank[order[k]] = k;
    result.classValues.push_back(columnValues_[order[k]]);
  }
  result.first = std::move(first_);
  result.more = std::move(more_);
  result.RenumberClasses(rank);
  result.noDataCells = std::move(noData_);
  result.zoneCells = std::move(cells_);
  // Several windows may report the same zone, and unique drops only neighbouring repeats, hence
  // the sort.
  std::sort(overlapping_.begin(), overlapping_.end());
  overlapping_.erase(std::unique(overlapping_.begin(), overlapping_.end()), overlapping_.end());
  result.overlapping = std::move(overlapping_);
  return result;
}

}  // namespace quaro::tabulation
