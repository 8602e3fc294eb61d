/*
 * Wraps the callback that ends a subscription and runs it at most once: on Reset, on destruction
 * or when another token is moved in. A move leaves the source empty.
 */
#pragma once

// Event subscriptions: a subscription ends when its token is destroyed.

#include <functional>
#include <utility>

namespace quaro::host {

class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> unsubscribe) : unsubscribe_(std::move(unsubscribe)) {}
  ~Subscription() { Reset(); }
  Subscription(Subscription&& other) noexcept : unsubscribe_(std::exchange(other.unsubscribe_, {})) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      Reset();
      unsubscribe_ = std::exchange(other.unsubscribe_, {});
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;

  void Reset() {
    // The member is emptied before the callback runs, so a nested Reset finds nothing to call.
    if (unsubscribe_) std::exchange(unsubscribe_, {})();
  }

 private:
  std::function<void()> unsubscribe_;
};

}  // namespace quaro::host
