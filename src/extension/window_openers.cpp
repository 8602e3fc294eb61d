#include "extension/window_openers.h"

#include "coefficients/forms/frm_is_model_props.h"
#include "extension/placeholder_window.h"
#include "viewers/frm_help_browser2.h"
#include "viewers/frm_is_about.h"

namespace quaro::ext {
namespace {

std::string ReportsTitle(const std::string& fileType) {
  return fileType == "met" ? "QUARO Metadata" : "QUARO Parameters";
}

std::string ReportsNote(const std::string& fileType) {
  return "Shows the \"." + fileType + "\" report of a layer of the focus map.";
}

}  // namespace

void OpenAnalysisDialog(const WindowContext& context) {
  context.windows.Show(WindowKind::Analysis, [] {
    auto window = std::make_unique<PlaceholderWindow>("frmISParams", "Quarolin Tool");
    window->SetNote("Sets up and runs an analysis of the focus map.");
    return window;
  });
}

void OpenLayerReportsViewer(const WindowContext& context, const std::string& fileType) {
  // Parameters and metadata share one viewer; a second request switches
  // the kind of report it shows.
  auto configure = [fileType](QWidget& window) {
    auto& placeholder = static_cast<PlaceholderWindow&>(window);
    placeholder.SetTitle(ReportsTitle(fileType));
    placeholder.SetNote(ReportsNote(fileType));
  };
  context.windows.Show(
      WindowKind::LayerReports,
      [&] {
        auto window = std::make_unique<PlaceholderWindow>("frmISTParams", ReportsTitle(fileType));
        configure(*window);
        return window;
      },
      configure);
}

void OpenCoefficientEditor(const WindowContext& context) {
  context.windows.Show(WindowKind::Coefficients, [&]() -> std::unique_ptr<QWidget> {
    // The editor's Help opens the one help browser of the extension.
    auto editor = std::make_unique<coefficients::forms::frmISModelProps>(
        context.installationFolder, context.prompts, [help = context] { OpenHelpBrowser(help); });
    // Without a readable store the editor says so and doesn't open.
    if (!editor->Form_Load()) return nullptr;
    return editor;
  });
}

void OpenHelpBrowser(const WindowContext& context) {
  context.windows.Show(WindowKind::Help, [&] {
    return std::make_unique<viewers::frmHelpBrowser2>(context.installationFolder, context.prompts);
  });
}

void OpenAboutBox(const WindowContext& context) {
  context.windows.Show(WindowKind::About, [] {
    return std::make_unique<viewers::frmISAbout>(
        viewers::Version{QUARO_VERSION_MAJOR, QUARO_VERSION_MINOR, QUARO_VERSION_PATCH});
  });
}

}  // namespace quaro::ext
