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

double ZoneClassWeights::ClassifiedWeight(std::size_t zone) const {
  double total = 0;
  ForEach(zone, [&](std::uint32_t, double weight) { total += weight; });
  return total;
}

ZoneClassWeightAccumulator::ZoneClassWeightAccumulator(std::size_t zoneCount) {
  weights_.first.resize(zoneCount);
  weights_.noData.assign(zoneCount, 0.0);
}

void ZoneClassWeightAccumulator::Add(const std::vector<std::uint32_t>& zonesOfSlot,
                                     const std::vector<SlotClassWeight>& weights) {
  std::lock_guard lock(mutex_);
  for (const SlotClassWeight& entry : weights) {
    if (!(entry.weight > 0)) continue;
    const std::uint32_t zone = zonesOfSlot[entry.slot - 1];
    if (entry.noData) {
      weights_.noData[zone] += entry.weight;
      continue;
    }
    auto [it, added] = columnOf_.try_emplace(entry.classValue, static_cast<std::uint32_t>(columnValues_.size()));
    if (added) columnValues_.push_back(entry.classValue);
    const std::uint32_t column = it->second;
    ClassWeight* at = &weights_.first[zone];
    if (at->weight == 0) {
      *at = {column, 0, entry.weight};
      continue;
    }
    for (;;) {
      if (at->classIndex == column) {
        at->weight += entry.weight;
        break;
      }
      if (at->next == 0) {
        at->next = static_cast<std::uint32_t>(weights_.more.size()) + 1;
        weights_.more.push_back({column, 0, entry.weight});
        break;
      }
      at = &weights_.more[at->next - 1];
    }
  }
}

void ZoneClassWeightAccumulator::AddOverlapping(const std::vector<std::uint32_t>& zones) {
  std::lock_guard lock(mutex_);
  weights_.overlapping.insert(weights_.overlapping.end(), zones.begin(), zones.end());
}

ZoneClassWeights ZoneClassWeightAccumulator::Finish() {
  std::lock_guard lock(mutex_);
  std::sort(weights_.overlapping.begin(), weights_.overlapping.end());
  weights_.overlapping.erase(std::unique(weights_.overlapping.begin(), weights_.overlapping.end()),
                             weights_.overlapping.end());
  std::vector<std::uint32_t> order(columnValues_.size());
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return columnValues_[a] < columnValues_[b]; });
  std::vector<std::uint32_t> rank(order.size());
  ZoneClassWeights result = std::move(weights_);
  for (std::uint32_t k = 0; k < order.size(); ++k) {
    rank[order[k]] = k;
    result.classValues.push_back(columnValues_[order[k]]);
  }
  for (ClassWeight& entry : result.first)
    if (entry.weight > 0) entry.classIndex = rank[entry.classIndex];
  for (ClassWeight& entry : result.more) entry.classIndex = rank[entry.classIndex];
  return result;
}

}  // namespace quaro::tabulation
