/*
 * Carries a menu command from the host's click to the window it opens. The host sets the subtype,
 * which selects both the caption and the window, and calls OnCreate, which stores the application
 * and looks up the extension. A click then checks the application, the raster extension and the
 * product's own extension in that order before opening anything. Errors on the way are reported at
 * OnClick and don't reach the host.
 */
#include "extension/cls_commands.h"

#include <array>

#include "errors/trap.h"
#include "extension/class_ids.h"
#include "extension/cls_extension.h"
#include "extension/window_openers.h"
#include "util/error.h"

namespace quaro::ext {
namespace {

constexpr const char* kModule = "clsCommands";
constexpr int kSubTypeCount = 6;
constexpr int kStateEnabled = 1;
constexpr int kStateDisabled = 2;

constexpr std::array<const char*, kSubTypeCount> kCaptions = {
    "Run Quarolin...",
    "View QUARO Parameters for a Layer...",
    "View QUARO Metadata for a Layer...",
    "Change Coefficients...",
    "Help...",
    "About QUARO...",
};

// Being noreturn, it lets callers use the checked pointer right after the test, with no further
// branch.
[[noreturn]] void RaiseObjectNotSet(const std::string& what) {
  throw Error(errc::kObjectNotSet, kErrorSource, "Object variable or With block variable not set (" + what + ")");
}

}  // namespace

// Subtypes count from 1 and the array from 0, so subtype 5 reads kCaptions[4], "Help...". The
// range test keeps 0, the value before SetSubType, from indexing out of bounds.
std::string CommandCaption(int subType) {
  if (subType < 1 || subType > kSubTypeCount) return {};
  return kCaptions[static_cast<std::size_t>(subType - 1)];
}

int clsCommands::GetCount() { return kSubTypeCount; }
void clsCommands::SetSubType(int subType) { subType_ = subType; }

bool clsCommands::Enabled() {
  auto* config = dynamic_cast<host::IExtensionConfig*>(extension_);
  if (!config) return false;
  int state = 0;
  // A state that can't be read (its folders can't be made) leaves the
  // commands off.
  bool read = ShieldHostCall([&] { state = config->State(); });
  // Both halves are needed: a failed read leaves state at 0, and a state other than 1 also counts
  // as off.
  return read && state == kStateEnabled;
}

bool clsCommands::Checked() { return false; }
std::string clsCommands::Name() { return CommandCaption(subType_); }
std::string clsCommands::Caption() { return CommandCaption(subType_); }
std::string clsCommands::Tooltip() { return CommandCaption(subType_); }
std::string clsCommands::Message() { return CommandCaption(subType_); }
std::string clsCommands::HelpFile() { return {}; }
int clsCommands::HelpContextID() { return 0; }
int clsCommands::Bitmap() { return 0; }
std::string clsCommands::Category() { return {}; }

void clsCommands::OnCreate(host::IApplication* hook) {
  application_ = hook;
  // Cleared before the lookup, so that a missing hook or a lookup that throws leaves no pointer
  // from an earlier call.
  extension_ = nullptr;
  if (!hook) return;
  ShieldHostCall([&] { extension_ = hook->FindExtension(kExtensionProgId); });
}

void clsCommands::OnClick() {
  // Two layers: Reporting shows an error raised by Click, and the shield stops whatever showing
  // that report may itself throw.
  ShieldHostCall([&] { Reporting({"ICommand_OnClick", kModule}, [&] { Click(); }); });
}

void clsCommands::Click() {
  if (!application_) RaiseObjectNotSet("the application");
  auto* rasterExtension =
      dynamic_cast<host::IExtensionConfig*>(application_->FindExtension(host::kRasterExtensionProgId));
  if (!rasterExtension) RaiseObjectNotSet("the Spatial Analyst extension");
  clsExtension& extension = OwnExtension();
  // Only state 2 turns the user away; any other value goes on to the window.
  if (rasterExtension->State() == kStateDisabled) {
    extension.Prompts().Message(kSpatialAnalystRequired, ui::MessageStyle{ui::Buttons::Ok, ui::Icon::Exclamation}, "");
    return;
  }
  OpenWindow(extension);
}

// Needs the concrete class, not just the host interface, because the windows, prompts and folder
// are reached through it.
clsExtension& clsCommands::OwnExtension() const {
  auto* extension = dynamic_cast<clsExtension*>(extension_);
  if (!extension) RaiseObjectNotSet("the QUARO extension");
  return *extension;
}

void clsCommands::OpenWindow(clsExtension& extension) {
  // Bundles what the openers share; the window registry and prompts belong to the extension, not
  // to this command.
  WindowContext context{extension.Windows(), application_, extension.InstallationFolder(), extension.Prompts(),
                        extension.Kind()};
  switch (subType_) {
    case 1: OpenAnalysisDialog(context); break;
    case 2: OpenLayerReportsViewer(context, "prm"); break;
    case 3: OpenLayerReportsViewer(context, "met"); break;
    case 4: OpenCoefficientEditor(context); break;
    case 5: OpenHelpBrowser(context); break;
    case 6: OpenAboutBox(context); break;
    default: break;
  }
}

}  // namespace quaro::ext
