#pragma once

// What each command opens, in the extension's one-of-each window registry.

#include <filesystem>
#include <string>

#include "extension/window_registry.h"
#include "util/installation_layout.h"

namespace quaro::host {
class IApplication;
}
namespace quaro::ui {
class Prompts;
}

namespace quaro::ext {

struct WindowContext {
  WindowRegistry& windows;
  host::IApplication* application;
  std::filesystem::path installationFolder;
  ui::Prompts& prompts;
  InstallationKind kind = InstallationKind::Private;
};

void OpenAnalysisDialog(const WindowContext& context);
// fileType: "prm" for the parameter reports, "met" for the metadata reports.
void OpenLayerReportsViewer(const WindowContext& context, const std::string& fileType);
void OpenCoefficientEditor(const WindowContext& context);
void OpenHelpBrowser(const WindowContext& context);
void OpenAboutBox(const WindowContext& context);

}  // namespace quaro::ext
