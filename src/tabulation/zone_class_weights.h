// The weighted class counts: per (zone, class) pair the sum of the fractions of its cells inside the zone.
//
// Laid out as the class counts are (the first class of a zone in place,
// the others chained), so that a million small zones cost about 16 bytes
// each; threads add a window's table at a time under one lock, into exact
// sums, so that the weights do not depend on the order windows finish in.

#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "tabulation/exact_sum.h"
#include "tabulation/scanline_burner.h"

namespace quaro::tabulation {

struct ClassWeight {
  std::uint32_t classIndex = 0;  // into classValues (while adding: the order classes were met)
  std::uint32_t next = 0;        // 1 + the next one's place in ZoneClassWeights::more; 0: the last
  double weight = 0;             // 0 only where a zone has no weight at all
};

struct ZoneClassWeights {
  std::vector<std::int64_t> classValues;  // ascending
  std::vector<ClassWeight> first;         // [zone]
  std::vector<ClassWeight> more;
  std::vector<double> noData;  // [zone]: the weight of its cells without data
  // The zones whose parts of a cell add up with another zone's to more
  // than the cell, ascending.
  std::vector<std::uint32_t> overlapping;

  std::size_t ZoneCount() const { return first.size(); }
  // visit(class index, weight) for each non-zero weight of the zone, in no set order.
  template <class Visit>
  void ForEach(std::size_t zone, Visit&& visit) const {
    if (first[zone].weight == 0) return;
    for (const ClassWeight* entry = &first[zone];; entry = &more[entry->next - 1]) {
      visit(entry->classIndex, entry->weight);
      if (entry->next == 0) return;
    }
  }
  double Weight(std::size_t zone, std::size_t classIndex) const;
  double ClassifiedWeight(std::size_t zone) const;
};

// One window's weight of a class (or of no data) in a slot.
struct SlotClassWeight {
  Slot slot;
  bool noData;
  std::int64_t classValue;
  double weight;
};

class ZoneClassWeightAccumulator {
 public:
  explicit ZoneClassWeightAccumulator(std::size_t zoneCount);

  // Slot s (from 1) stands for zone zonesOfSlot[s - 1].
  void Add(const std::vector<std::uint32_t>& zonesOfSlot, const std::vector<SlotClassWeight>& weights);
  // Zones that overlap another.
  void AddOverlapping(const std::vector<std::uint32_t>& zones);
  // The weights, class values ascending.
  ZoneClassWeights Finish();

 private:
  struct Sum {
    std::uint32_t classIndex = 0;
    std::uint32_t next = 0;  // as ClassWeight::next
    ExactSum weight;         // zero only where a zone has no weight at all
  };

  std::mutex mutex_;
  std::map<std::int64_t, std::uint32_t> columnOf_;
  std::vector<std::int64_t> columnValues_;
  std::vector<Sum> first_;  // [zone]
  std::vector<Sum> more_;
  std::vector<ExactSum> noData_;  // [zone]
  std::vector<std::uint32_t> overlapping_;
};

}  // namespace quaro::tabulation
