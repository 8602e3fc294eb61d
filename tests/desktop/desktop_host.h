#pragma once

// A main window over a fresh GDAL application, with an extension library
// (the build's unless told) registered in a registry inside a temporary
// folder.

#include <filesystem>
#include <memory>

#include "component_host.h"
#include "component_registry.h"
#include "host/gdal/gdal_host.h"
#include "main_window.h"
#include "support/temp_dir.h"

namespace quaro::test {

class DesktopHost {
 public:
  DesktopHost();
  explicit DesktopHost(const std::filesystem::path& library);
  ~DesktopHost();

  const TempDir& Dir() const { return dir_; }
  host::gdal::GdalApplication& Application() { return *application_; }
  desktop::MainWindow& Window() { return *window_; }

 private:
  TempDir dir_;
  std::unique_ptr<desktop::ComponentRegistry> registry_;
  std::unique_ptr<desktop::ComponentHost> components_;
  std::shared_ptr<host::gdal::GdalApplication> application_;
  std::unique_ptr<desktop::MainWindow> window_;
};

}  // namespace quaro::test
