/*
 * Appends texts back to back and hands each out as a view into the shared buffer. A push adds the
 * characters, then the new total length, so a text is found from two neighbouring offsets, and the
 * iterator reads through the same index operator. Views point into the buffer: a later push or
 * clear may invalidate them.
 */
#pragma once

// A list of key texts kept in one buffer, each its characters and an end
// offset: a million unit keys cost a few megabytes, not a string each.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "util/error.h"

namespace quaro::engine {

class KeyTexts {
 public:
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::string_view;

    Iterator() = default;
    Iterator(const KeyTexts* texts, std::size_t at) : texts_(texts), at_(at) {}
    std::string_view operator*() const { return (*texts_)[at_]; }
    Iterator& operator++() {
      ++at_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++at_;
      return before;
    }
    // Compares positions alone, so both iterators must come from the same list.
    bool operator==(const Iterator& other) const { return at_ == other.at_; }

   private:
    const KeyTexts* texts_ = nullptr;
    std::size_t at_ = 0;
  };

  void push_back(std::string_view text) {
    // Tested before the append: end offsets are 32 bits wide, and a refused text leaves the list
    // as it was.
    if (chars_.size() + text.size() > std::numeric_limits<std::uint32_t>::max())
      throw Error(errc::kOutOfMemory, kErrorSource, "The units' keys hold more than 4 GB of text");
    chars_.append(text);
    ends_.push_back(static_cast<std::uint32_t>(chars_.size()));
  }
  // With "ab" and "cde" the ends are 2 and 5, so text 1 is the 3 characters from offset 2. An
  // empty text repeats the end before it. i must be below size().
  std::string_view operator[](std::size_t i) const {
    const std::uint32_t from = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(chars_).substr(from, ends_[i] - from);
  }
  // The list must not be empty: the index would wrap below zero.
  std::string_view back() const { return (*this)[ends_.size() - 1]; }
  std::size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }
  void reserve(std::size_t count, std::size_t characters) {
    ends_.reserve(count);
    chars_.reserve(characters);
  }
  std::size_t Characters() const { return chars_.size(); }
  void clear() {
    chars_.clear();
    ends_.clear();
  }
  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, ends_.size()}; }

 private:
  std::string chars_;
  std::vector<std::uint32_t> ends_;
};

}  // namespace quaro::engine
