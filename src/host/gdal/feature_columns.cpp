/*
 * Keeps features as parallel arrays: index i gives one feature's key, its object id, and the
 * block, start and length of its binary, so whatever adds a feature must extend them together. Add
 * packs binaries into large blocks, Append joins two stores by shifting block numbers, Shape
 * copies a binary back out, and Release counts a block down until its memory can go. Keys stay
 * plain integers until one of another type arrives.
 */
#include "host/gdal/feature_columns.h"

#include <algorithm>
#include <iterator>
#include <limits>

#include "util/error.h"

namespace quaro::host::gdal {

namespace {

// Blocks of this size: a growing run of binary would need twice its size
// while it is copied to a larger place.
constexpr std::size_t kBlockBytes = 16u << 20;

}  // namespace

void FeatureColumns::MakeMixed() {
  if (mixed_) return;
  mixed_ = true;
  values_.reserve(whole_.size());
  for (std::int64_t key : whole_) values_.emplace_back(key);
  whole_ = {};
}

void FeatureColumns::Add(const Value& key, const Geometry& shape, std::int64_t oid) {
  if (!mixed_ && !std::holds_alternative<std::int64_t>(key)) MakeMixed();
  if (mixed_) {
    values_.push_back(key);
  } else {
    whole_.push_back(std::get<std::int64_t>(key));
  }
  const std::vector<std::uint8_t>& bytes = shape.Wkb();
  if (bytes.size() > std::numeric_limits<std::uint32_t>::max())
    throw Error(errc::kOutOfMemory, kErrorSource, "A polygon too large to dissolve");
  // A block is filled only up to its reserved capacity, so the insert below never reallocates it.
  // A binary larger than kBlockBytes gets a block reserved at its own size.
  if (blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < bytes.size()) {
    blocks_.emplace_back();
    blocks_.back().reserve(std::max(kBlockBytes, bytes.size()));
    held_.push_back(0);
  }
  ++held_.back();
  std::vector<std::uint8_t>& block = blocks_.back();
  block_.push_back(static_cast<std::uint32_t>(blocks_.size() - 1));
  start_.push_back(static_cast<std::uint32_t>(block.size()));
  length_.push_back(static_cast<std::uint32_t>(bytes.size()));
  block.insert(block.end(), bytes.begin(), bytes.end());
  oids_.push_back(oid);
}

void FeatureColumns::Reserve(std::size_t features) {
  if (mixed_)
    values_.reserve(features);
  else
    whole_.reserve(features);
  block_.reserve(features);
  start_.reserve(features);
  length_.reserve(features);
  oids_.reserve(features);
}

void FeatureColumns::Append(FeatureColumns&& other) {
  // Both sides must hold their keys in the same form before they are joined, so one mixed side
  // converts the other.
  if (other.mixed_) MakeMixed();
  if (mixed_) {
    other.MakeMixed();
    std::move(other.values_.begin(), other.values_.end(), std::back_inserter(values_));
  } else {
    whole_.insert(whole_.end(), other.whole_.begin(), other.whole_.end());
  }
  // Taken before the blocks move: with 3 blocks here, the other's block 0 becomes block 3.
  const auto offset = static_cast<std::uint32_t>(blocks_.size());
  std::move(other.blocks_.begin(), other.blocks_.end(), std::back_inserter(blocks_));
  held_.insert(held_.end(), other.held_.begin(), other.held_.end());
  for (std::uint32_t block : other.block_) block_.push_back(offset + block);
  start_.insert(start_.end(), other.start_.begin(), other.start_.end());
  length_.insert(length_.end(), other.length_.begin(), other.length_.end());
  oids_.insert(oids_.end(), other.oids_.begin(), other.oids_.end());
  other = FeatureColumns();
}

void FeatureColumns::ReplaceKeys(std::vector<Value> keys) {
  if (keys.size() != oids_.size()) throw Error(errc::kInternal, kErrorSource, "A key for each feature is needed");
  // The form is chosen afresh, so a mixed store whose new keys are all integers becomes whole
  // again.
  mixed_ = !std::all_of(keys.begin(), keys.end(), [](const Value& key) { return std::holds_alternative<std::int64_t>(key); });
  whole_ = {};
  values_ = {};
  if (mixed_) {
    values_ = std::move(keys);
    return;
  }
  whole_.reserve(keys.size());
  for (const Value& key : keys) whole_.push_back(std::get<std::int64_t>(key));
}

Geometry FeatureColumns::Shape(std::size_t i) const {
  const std::uint8_t* first = blocks_[block_[i]].data() + start_[i];
  return Geometry(std::vector<std::uint8_t>(first, first + length_[i]), Envelope{});
}

// Call once per feature, after its last Shape: a second call would count off a neighbour's shape
// in the same block.
void FeatureColumns::Release(std::size_t i) {
  const std::uint32_t block = block_[i];
  if (held_[block] > 0 && --held_[block] == 0) std::vector<std::uint8_t>().swap(blocks_[block]);
}

}  // namespace quaro::host::gdal
