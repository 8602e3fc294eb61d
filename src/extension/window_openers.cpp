#include "extension/window_openers.h"

#include "coefficients/forms/frm_is_model_props.h"
#include "host/application.h"
#include "host/layer.h"
#include "host/map.h"
#include "host/raster.h"
#include "setup/frm_is_params.h"
#include "viewers/frm_help_browser2.h"
#include "viewers/frm_is_about.h"
#include "viewers/frm_is_tparams.h"

namespace quaro::ext {
namespace {

// The focus map's raster layers as they stand when the dialog opens.
std::vector<coefficients::forms::GridChoice> MapGrids(host::IApplication& application) {
  std::vector<coefficients::forms::GridChoice> grids;
  host::MapPtr map = application.Document().FocusMap();
  if (!map) return grids;
  for (int i = 0; i < map->LayerCount(); ++i) {
    host::LayerPtr layer = map->Layer(i);
    if (!layer || layer->Kind() != host::LayerKind::Raster) continue;
    host::RasterPtr raster = static_cast<const host::IRasterLayer&>(*layer).Raster();
    if (raster && !raster->Path().empty()) grids.push_back({layer->Name(), raster->Path()});
  }
  return grids;
}

coefficients::forms::CalibrationAccess HostCalibration(host::IApplication* application) {
  if (!application) return {};
  return {[application] { return MapGrids(*application); },
          [application](const host::CalibrationRequest& request, const host::Progress& progress) {
            return application->CalibrateCoefficients(request, progress);
          }};
}

}  // namespace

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
    editor->SetCalibration(HostCalibration(context.application));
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
