/*
 * Assembles a working desktop for tests, in the order in which the parts need one another. The
 * library is registered first, so that the component host and the extension loading can find its
 * classes. The window comes last, over an application whose extensions are already loaded.
 */
#include "desktop_host.h"

#include <QString>

#include <stdexcept>

#include "extension_loader.h"
#include "support/fixtures.h"

namespace quaro::test {

DesktopHost::DesktopHost() : DesktopHost(InstallDir() / "libquaro_ext.so") {}

DesktopHost::DesktopHost(const std::filesystem::path& library) {
  registry_ = std::make_unique<desktop::ComponentRegistry>(QString::fromStdString((dir_ / "components.json").string()));
  if (desktop::RegisterLibrary(library.string(), *registry_) != host::kOk) {
    throw std::runtime_error("cannot register the extension library");
  }
  components_ = std::make_unique<desktop::ComponentHost>(*registry_);
  application_ = host::gdal::MakeGdalApplication();
  desktop::LoadRegisteredExtensions(*components_, *application_);
  window_ = std::make_unique<desktop::MainWindow>(*application_, *components_);
  window_->SetBatchMode(true);
  window_->BuildCommandBars();
}

DesktopHost::~DesktopHost() {
  // The window, then the application and its extensions, then the
  // libraries that hold their code.
  window_.reset();
  application_.reset();
  // The registry and then the temporary folder go after this body, as members in reverse order of
  // declaration, so the registry outlives the component host built on it.
  components_.reset();
}

}  // namespace quaro::test
