#pragma once

// What the library's factory gives for the engine classes (run driver,
// tabulation, density, parameter reader, scenarios, summary tables): a
// component that names its class. The host creates them only to see that
// they are registered; the engine itself is called directly, not through
// the factory.

#include <string>

#include "extension/live_objects.h"
#include "host/component.h"

namespace quaro::ext {

class EngineComponent final : public host::IComponent {
 public:
  explicit EngineComponent(std::string className) : className_(std::move(className)) {}
  const std::string& ClassName() const { return className_; }

 private:
  std::string className_;
  LiveObject alive_;
};

}  // namespace quaro::ext
