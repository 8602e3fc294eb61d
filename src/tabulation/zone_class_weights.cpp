/*
 * Gathers the weights of (zone, class) pairs from many windows under one lock. Add keeps each
 * pair's running ExactSum in a chain per zone; Finish turns the sums into doubles, puts the
 * classes in ascending order and releases the working lists, so it is the last call.
 */
#include "tabulation/zone_class_weights.h"

#include <algorithm>
#include <numeric>

namespace quaro::tabulation {

double ZoneClassWeights::Weight(std::size_t zone, std::size_t classIndex) const {
  double found = 0;
  ForEach(zone, [&](std::uint32_t index, double weight) {
    if (index == classIndex) found = weight;
  });
  return found;
}

// Adds up values that Finish has already rounded; no-data weight is held apart and not included.
double ZoneClassWeights::ClassifiedWeight(std::size_t zone) const {
  double total = 0;
  ForEach(zone, [&](std::uint32_t, double weight) { total += weight; });
  return total;
}

ZoneClassWeightAccumulator::ZoneClassWeightAccumulator(std::size_t zoneCount)
    : first_(zoneCount), noData_(zoneCount) {}

void ZoneClassWeightAccumulator::Add(const std::vector<std::uint32_t>& zonesOfSlot,
                                     const std::vector<SlotClassWeight>& weights) {
  std::lock_guard lock(mutex_);
  for (const SlotClassWeight& entry : weights) {
    // Written so that NaN is skipped along with zero and negative weights. A zero must not be
    // stored, since a zero sum in first_ marks a zone with no class yet.
    if (!(entry.weight > 0)) continue;
    const std::uint32_t zone = zonesOfSlot[entry.slot - 1];
    if (entry.noData) {
      noData_[zone].Add(entry.weight);
      continue;
    }
    auto [it, added] = columnOf_.try_emplace(entry.classValue, static_cast<std::uint32_t>(columnValues_.size()));
    if (added) columnValues_.push_back(entry.classValue);
    const std::uint32_t column = it->second;
    Sum* at = &first_[zone];
    if (at->weight.IsZero()) {
      *at = {column, 0, ExactSum(entry.weight)};
      continue;
    }
    for (;;) {
      if (at->classIndex == column) {
        at->weight.Add(entry.weight);
        break;
      }
      if (at->next == 0) {
        // The link is written first, as push_back may move more_ while at points into it. The
        // first entry added gets next = 1 and is read back as more_[0].
        at->next = static_cast<std::uint32_t>(more_.size()) + 1;
        more_.push_back({column, 0, ExactSum(entry.weight)});
        break;
      }
      at = &more_[at->next - 1];
    }
  }
}

void ZoneClassWeightAccumulator::AddOverlapping(const std::vector<std::uint32_t>& zones) {
  std::lock_guard lock(mutex_);
  overlapping_.insert(overlapping_.end(), zones.begin(), zones.end());
}

ZoneClassWeights ZoneClassWeightAccumulator::Finish() {
  std::lock_guard lock(mutex_);
  ZoneClassWeights result;
  std::sort(overlapping_.begin(), overlapping_.end());
  overlapping_.erase(std::unique(overlapping_.begin(), overlapping_.end()), overlapping_.end());
  result.overlapping = std::move(overlapping_);
  std::vector<std::uint32_t> order(columnValues_.size());
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return columnValues_[a] < columnValues_[b]; });
  std::vector<std::uint32_t> rank(order.size());
  for (std::uint32_t k = 0; k < order.size(); ++k) {
    // Turns a column into its place among the sorted values: columns holding 7 and 3 get ranks 1
    // and 0.
    rank[order[k]] = k;
    result.classValues.push_back(columnValues_[order[k]]);
  }
  auto rounded = [&](const Sum& sum) {
    // An empty zone must not look up rank, which has no entries when no class was met. next is
    // copied as it is, since result.more keeps the order of more_.
    return sum.weight.IsZero() ? ClassWeight{} : ClassWeight{rank[sum.classIndex], sum.next, sum.weight.Value()};
  };
  result.first.reserve(first_.size());
  for (const Sum& sum : first_) result.first.push_back(rounded(sum));
  // Swapping with an empty vector frees the memory at once, before the next list is built; clear()
  // would keep it.
  std::vector<Sum>().swap(first_);
  result.more.reserve(more_.size());
  for (const Sum& sum : more_) result.more.push_back(rounded(sum));
  std::vector<Sum>().swap(more_);
  result.noData.reserve(noData_.size());
  for (const ExactSum& sum : noData_) result.noData.push_back(sum.Value());
  std::vector<ExactSum>().swap(noData_);
  return result;
}

}  // namespace quaro::tabulation
