#pragma once

// A dictionary that keeps its entries in the order they were added, with
// exact, case-sensitive text keys. Adding a key twice fails the way the
// platform's collections fail, so callers can trap and report it.

#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "util/error.h"

namespace quaro {

template <class Value>
class OrderedDictionary {
 public:
  using Entry = std::pair<std::string, Value>;
  using const_iterator = typename std::vector<Entry>::const_iterator;

  // Raises error 457 when the key is already there; nothing changes then.
  void Add(const std::string& key, Value value) {
    if (Exists(key)) {
      throw Error(errc::kKeyExists, kErrorSource, "This key is already associated with an element of this collection");
    }
    entries_.emplace_back(key, std::move(value));
    try {
      index_.emplace(key, entries_.size() - 1);
    } catch (...) {
      entries_.pop_back();  // keep the two views in step when memory runs out
      throw;
    }
  }

  bool Exists(const std::string& key) const { return index_.find(key) != index_.end(); }

  // Raises error 5 for a key that is not there.
  const Value& Item(const std::string& key) const {
    auto found = index_.find(key);
    if (found == index_.end()) {
      throw Error(errc::kInvalidProcedureCall, kErrorSource, "Invalid procedure call or argument");
    }
    return entries_[found->second].second;
  }

  std::size_t Count() const { return entries_.size(); }

  std::vector<std::string> Keys() const {
    std::vector<std::string> keys;
    keys.reserve(entries_.size());
    for (const Entry& entry : entries_) keys.push_back(entry.first);
    return keys;
  }

  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }

 private:
  std::vector<Entry> entries_;
  std::unordered_map<std::string, std::size_t> index_;
};

}  // namespace quaro
