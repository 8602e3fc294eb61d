#include "extension/live_objects.h"

#include <atomic>

namespace quaro::ext {
namespace {

// The library's one count, as the unload entry point needs it.
std::atomic<int>& Alive() {
  static std::atomic<int> alive{0};
  return alive;
}

}  // namespace

LiveObject::LiveObject() { ++Alive(); }
LiveObject::LiveObject(const LiveObject&) { ++Alive(); }
LiveObject::~LiveObject() { --Alive(); }
int LiveObject::Count() { return Alive().load(); }

}  // namespace quaro::ext
