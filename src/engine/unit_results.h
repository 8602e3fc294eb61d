#pragma once

// Each unit's land and impervious totals by key text, made from the area
// table before the output is written and looked up as each unit is
// written: sorted, the keys in one buffer, under 30 bytes a unit of
// numbered keys.

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string_view>
#include <vector>

#include "engine/key_texts.h"

namespace quaro::engine {

struct UnitResult {
  double total = 0;
  double impervious = 0;
};

class UnitResults {
 public:
  void Add(std::string_view key, UnitResult result) {
    keys_.push_back(key);
    results_.push_back(result);
  }
  // Ready for Find; of rows with the same key the last one counts.
  void Seal() {
    std::vector<std::uint32_t> order(keys_.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return keys_[a] < keys_[b]; });
    KeyTexts keys;
    std::vector<UnitResult> results;
    keys.reserve(keys_.size(), keys_.Characters());
    results.reserve(results_.size());
    for (std::uint32_t i : order) {
      if (!keys.empty() && keys.back() == keys_[i]) {
        results.back() = results_[i];
      } else {
        keys.push_back(keys_[i]);
        results.push_back(results_[i]);
      }
    }
    keys_ = std::move(keys);
    results_ = std::move(results);
  }
  std::size_t Size() const { return keys_.size(); }
  std::size_t Characters() const { return keys_.Characters(); }
  const UnitResult* Find(std::string_view key) const {
    std::size_t low = 0, high = keys_.size();
    while (low < high) {
      const std::size_t middle = low + (high - low) / 2;
      if (keys_[middle] < key) {
        low = middle + 1;
      } else {
        high = middle;
      }
    }
    return low < keys_.size() && keys_[low] == key ? &results_[low] : nullptr;
  }

 private:
  KeyTexts keys_;
  std::vector<UnitResult> results_;
};

}  // namespace quaro::engine
