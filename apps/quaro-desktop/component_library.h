#pragma once

// A component library opened with dlopen: its four entry points, and
// instances made through its class factory. The library stays loaded as
// long as this object lives; objects it made must be released first.

#include <memory>
#include <string>

#include "host/component.h"

namespace quaro::desktop {

class ComponentLibrary {
 public:
  // Raises quaro::Error when the library can't be loaded or lacks an entry
  // point.
  explicit ComponentLibrary(const std::string& path);
  ~ComponentLibrary();
  ComponentLibrary(const ComponentLibrary&) = delete;
  ComponentLibrary& operator=(const ComponentLibrary&) = delete;

  const std::string& Path() const { return path_; }

  // The entry points' result codes (host::kOk on success).
  int Register(host::IComponentRegistry& registry) const;
  int Unregister(host::IComponentRegistry& registry) const;

  // An instance of the class (class identifier or ProgID); nullptr when the
  // library doesn't serve it or its factory fails.
  host::ComponentPtr CreateInstance(const std::string& clsidOrProgId) const;

 private:
  struct HandleCloser {
    void operator()(void* handle) const;
  };

  std::string path_;
  std::unique_ptr<void, HandleCloser> handle_;
  DllRegisterServerFn register_ = nullptr;
  DllUnregisterServerFn unregister_ = nullptr;
  DllGetClassObjectFn getClassObject_ = nullptr;
  DllCanUnloadNowFn canUnloadNow_ = nullptr;
};

}  // namespace quaro::desktop
