#pragma once

// The count of the library's objects that are alive, which decides whether
// the host may unload the library. Every class the library hands out holds
// one LiveObject member.

namespace quaro::ext {

class LiveObject {
 public:
  LiveObject();
  LiveObject(const LiveObject&);
  LiveObject& operator=(const LiveObject&) = default;
  ~LiveObject();

  static int Count();
};

}  // namespace quaro::ext
