#pragma once

// The ordered, 1-based collection behind the set list and the class list of a
// set. Members are owned by the collection and keep their address while
// others are added or removed, so a reference from Item() stays valid until
// that member itself is removed. There are no keys: a name may appear twice.

#include <cstdint>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "util/error.h"

namespace quaro::coefficients {

template <class T>
class OrderedCollection {
 public:
  OrderedCollection() = default;
  OrderedCollection(const OrderedCollection& other) { CopyFrom(other); }
  OrderedCollection& operator=(const OrderedCollection& other) {
    if (this != &other) {
      OrderedCollection copy(other);
      items_.swap(copy.items_);
    }
    return *this;
  }
  OrderedCollection(OrderedCollection&&) noexcept = default;
  OrderedCollection& operator=(OrderedCollection&&) noexcept = default;

  // Appends at the end and returns the member as the collection holds it.
  T& Add(T item) {
    items_.push_back(std::make_unique<T>(std::move(item)));
    return *items_.back();
  }

  T& Item(std::int32_t index) { return *items_.at(Position(index)); }
  const T& Item(std::int32_t index) const { return *items_.at(Position(index)); }

  std::int32_t Count() const { return static_cast<std::int32_t>(items_.size()); }

  // The later members move up one place.
  void Remove(std::int32_t index) { items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(Position(index))); }

  template <class Member, class Base>
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = Member*;
    using reference = Member&;

    Iterator() = default;
    explicit Iterator(Base it) : it_(it) {}
    reference operator*() const { return **it_; }
    pointer operator->() const { return it_->get(); }
    Iterator& operator++() {
      ++it_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++it_;
      return before;
    }
    bool operator==(const Iterator& other) const { return it_ == other.it_; }

   private:
    Base it_{};
  };
  using iterator = Iterator<T, typename std::vector<std::unique_ptr<T>>::iterator>;
  using const_iterator = Iterator<const T, typename std::vector<std::unique_ptr<T>>::const_iterator>;

  // NewEnum: the members in order.
  iterator begin() { return iterator(items_.begin()); }
  iterator end() { return iterator(items_.end()); }
  const_iterator begin() const { return const_iterator(items_.begin()); }
  const_iterator end() const { return const_iterator(items_.end()); }

 private:
  std::size_t Position(std::int32_t index) const {
    if (index < 1 || index > Count()) throw Error(errc::kSubscriptOutOfRange, kErrorSource, "Subscript out of range");
    return static_cast<std::size_t>(index - 1);
  }

  void CopyFrom(const OrderedCollection& other) {
    items_.reserve(other.items_.size());
    for (const auto& item : other.items_) items_.push_back(std::make_unique<T>(*item));
  }

  std::vector<std::unique_ptr<T>> items_;
};

}  // namespace quaro::coefficients
