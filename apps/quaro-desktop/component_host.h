#pragma once

// Creates registered classes: finds the class in the registry, loads the
// library that serves it (once) and asks its class factory. Objects made
// here must be released before this host goes.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "component_library.h"
#include "component_registry.h"

namespace quaro::desktop {

class ComponentHost {
 public:
  explicit ComponentHost(ComponentRegistry& registry) : registry_(registry) {}

  ComponentRegistry& Registry() { return registry_; }

  // nullptr (and a line on the log) when the class is unknown, its library
  // doesn't load or its factory fails.
  host::ComponentPtr Create(std::string_view progIdOrClsid);

 private:
  ComponentLibrary* Library(const std::string& path);

  ComponentRegistry& registry_;
  std::map<std::string, std::unique_ptr<ComponentLibrary>> libraries_;
};

// Registers or unregisters a library with the registry; the entry point's
// result code, or host::kFail when the library doesn't load (the reason
// goes to the log).
int RegisterLibrary(const std::string& path, ComponentRegistry& registry);
int UnregisterLibrary(const std::string& path, ComponentRegistry& registry);

}  // namespace quaro::desktop
