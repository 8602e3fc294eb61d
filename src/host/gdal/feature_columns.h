#pragma once

// The features a dissolve takes, held compactly: keys as whole numbers
// while every key is one, shapes' well-known binary packed into large
// blocks, object ids; a few dozen bytes a feature beyond its binary.

#include <cstdint>
#include <vector>

#include "host/geometry.h"
#include "host/types.h"

namespace quaro::host::gdal {

class FeatureColumns {
 public:
  void Add(const Value& key, const Geometry& shape, std::int64_t oid);
  // Room for this many features, so that appending copies each once.
  void Reserve(std::size_t features);
  // Appends the other's features after these, emptying it.
  void Append(FeatureColumns&& other);
  // Feature i's key becomes keys[i]; one key a feature.
  void ReplaceKeys(std::vector<Value> keys);

  std::size_t Size() const { return oids_.size(); }
  bool AllKeysWhole() const { return !mixed_; }
  std::int64_t WholeKey(std::size_t i) const { return whole_[i]; }
  Value Key(std::size_t i) const { return mixed_ ? values_[i] : Value(whole_[i]); }
  std::int64_t Oid(std::size_t i) const { return oids_[i]; }
  // The shape's binary, copied; its envelope is not kept.
  Geometry Shape(std::size_t i) const;
  // Feature i's shape is needed no more: a block whose shapes all are goes.
  void Release(std::size_t i);

 private:
  void MakeMixed();

  bool mixed_ = false;
  std::vector<std::int64_t> whole_;
  std::vector<Value> values_;
  std::vector<std::vector<std::uint8_t>> blocks_;
  std::vector<std::uint32_t> held_;  // per block, its shapes not released
  // Per feature: the block that holds its binary, where, and how long.
  std::vector<std::uint32_t> block_;
  std::vector<std::uint32_t> start_;
  std::vector<std::uint32_t> length_;
  std::vector<std::int64_t> oids_;
};

}  // namespace quaro::host::gdal
