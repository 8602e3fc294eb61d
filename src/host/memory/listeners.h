#pragma once

// Listeners of an in-memory object, in the order they subscribed. A
// subscription may outlive the object it came from, and a listener may end
// its own or another's subscription while hearing an event.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "host/events.h"

namespace quaro::host {

template <class Listener>
class Listeners {
 public:
  Subscription Add(Listener& listener) {
    std::uint64_t id = state_->nextId++;
    state_->entries.emplace_back(id, &listener);
    return Subscription([weak = std::weak_ptr<State>(state_), id] {
      if (auto state = weak.lock()) std::erase_if(state->entries, [id](const auto& entry) { return entry.first == id; });
    });
  }

  template <class Call>
  void Notify(Call&& call) {
    auto snapshot = state_->entries;
    for (const auto& [id, listener] : snapshot)
      if (Subscribed(id)) call(*listener);
  }

  std::size_t Count() const { return state_->entries.size(); }

 private:
  struct State {
    std::vector<std::pair<std::uint64_t, Listener*>> entries;
    std::uint64_t nextId = 1;
  };

  bool Subscribed(std::uint64_t id) const {
    return std::any_of(state_->entries.begin(), state_->entries.end(),
                       [id](const auto& entry) { return entry.first == id; });
  }

  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace quaro::host
