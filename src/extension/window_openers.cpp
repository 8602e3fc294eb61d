#include "extension/window_openers.h"

#include "coefficients/forms/frm_is_model_props.h"
#include "setup/frm_is_params.h"
#include "viewers/frm_help_browser2.h"
#include "viewers/frm_is_about.h"
#include "viewers/frm_is_tparams.h"

namespace quaro::ext {
void OpenAnalysisDialog(const WindowContext& context) {
  context.windows.Show(WindowKind::Analysis, [&]() -> std::unique_ptr<QWidget> {
    if (!context.application) return nullptr;
    auto dialog = std::make_unique<setup::frmISParams>(*context.application, context.installationFolder,
                                                       context.prompts, nullptr, context.kind);
    // A failed load has told the user (or not) already; the dialog stays closed.
    if (!dialog->Loaded()) return nullptr;
    dialog->SetHelp([help = context] { OpenHelpBrowser(help); });
    return dialog;
  });
}

void OpenLayerReportsViewer(const WindowContext& context, const std::string& fileType) {
  // Parameters and metadata share one viewer; a second request switches
  // the kind of report it shows, listed anew when it comes forward.
  context.windows.Show(
      WindowKind::LayerReports,
      [&]() -> std::unique_ptr<QWidget> {
        if (!context.application) return nullptr;
        return std::make_unique<viewers::frmISTParams>(*context.application, fileType, context.prompts);
      },
      [fileType](QWidget& window) { static_cast<viewers::frmISTParams&>(window).SetFileType(fileType); });
}

void OpenCoefficientEditor(const WindowContext& context) {
  context.windows.Show(WindowKind::Coefficients, [&]() -> std::unique_ptr<QWidget> {
    // The editor's Help opens the one help browser of the extension.
    auto editor = std::make_unique<coefficients::forms::frmISModelProps>(
        context.installationFolder, context.prompts, [help = context] { OpenHelpBrowser(help); }, nullptr,
        context.kind);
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
