#pragma once

// Puts the registered extensions into the application's extension
// manager: each class that implements IExtension is created through the
// component host, started and switched on; AddExtension can later create
// any of them by ProgID.

#include <string>
#include <vector>

#include "component_host.h"
#include "host/gdal/gdal_application.h"

namespace quaro::desktop {

// Loads every registered extension class. The component host must outlive
// the application (the extensions' code lives in its libraries).
void LoadRegisteredExtensions(ComponentHost& components, host::gdal::GdalApplication& application);

// One loaded extension as the extensions dialog shows it.
struct ExtensionEntry {
  std::string progId;
  std::string caption;  // product name, or the name when it has none
  host::IExtensionConfig* config = nullptr;  // nullptr: no state to switch
};

std::vector<ExtensionEntry> LoadedExtensions(host::gdal::GdalApplication& application);

// The state an extension reports; Unavailable when it has no configuration
// or reading the state fails.
int ReadState(const ExtensionEntry& entry);

}  // namespace quaro::desktop
