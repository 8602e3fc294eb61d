#pragma once

// Each unit's land and impervious totals by key text, made from the area
// table before the output is written and looked up as each unit is
// written: a sorted array, a few dozen bytes a unit.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace quaro::engine {

struct UnitResult {
  double total = 0;
  double impervious = 0;
};

class UnitResults {
 public:
  void Add(std::string key, UnitResult result) { entries_.emplace_back(std::move(key), result); }
  // Ready for Find; of rows with the same key the last one counts.
  void Seal() {
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const Entry& a, const Entry& b) { return a.first < b.first; });
    std::vector<Entry> kept;
    kept.reserve(entries_.size());
    for (Entry& entry : entries_) {
      if (!kept.empty() && kept.back().first == entry.first) {
        kept.back() = std::move(entry);
      } else {
        kept.push_back(std::move(entry));
      }
    }
    entries_ = std::move(kept);
  }
  const UnitResult* Find(const std::string& key) const {
    auto found = std::lower_bound(entries_.begin(), entries_.end(), key,
                                  [](const Entry& entry, const std::string& text) { return entry.first < text; });
    return found != entries_.end() && found->first == key ? &found->second : nullptr;
  }

 private:
  using Entry = std::pair<std::string, UnitResult>;
  std::vector<Entry> entries_;
};

}  // namespace quaro::engine
