#include "extension/cls_extension.h"

#include <QCoreApplication>
#include <system_error>

#include "errors/error_handling.h"
#include "extension/host_prompts.h"
#include "extension/installation_folder.h"
#include "util/error.h"
#include "viewers/error_log_window.h"

namespace quaro::ext {
namespace {

constexpr int kStateEnabled = 1;

// Makes the last level only: the installation folder exists, since the
// library lies in it.
void EnsureFolder(const std::filesystem::path& folder) {
  std::error_code error;
  if (std::filesystem::is_directory(folder, error)) return;
  std::filesystem::create_directory(folder, error);
  if (error || !std::filesystem::is_directory(folder))
    throw Error(errc::kPathFileAccess, kErrorSource,
                "Path/File access error: the folder " + folder.string() + " could not be created" +
                    (error ? " (" + error.message() + ")" : std::string()));
}

}  // namespace

clsExtension::clsExtension() : clsExtension([] {
  const Installation installation = LibraryInstallation();
  return ExtensionEnvironment{installation.folder, nullptr, installation.kind};
}()) {}

clsExtension::clsExtension(ExtensionEnvironment environment) : environment_(std::move(environment)) {}

clsExtension::~clsExtension() { RemoveErrorLog(); }

std::string clsExtension::Name() const { return "QUARO"; }

void clsExtension::Startup(host::IApplication& application) {
  application_ = &application;
  InstallErrorLog();
}

void clsExtension::Shutdown() {
  // The windows work on the application, which goes after this.
  if (QCoreApplication::instance()) windows_.CloseAll();
  RemoveErrorLog();
  application_ = nullptr;
}

std::string clsExtension::ProductName() const { return "Quarolin Tools"; }

std::string clsExtension::Description() const {
  return "Extension for estimating area of imperviousness based on land cover.";
}

int clsExtension::State() {
  if (state_ == kStateEnabled) CreateWorkFolders();
  return state_;
}

void clsExtension::SetState(int state) { state_ = state; }

ui::Prompts& clsExtension::Prompts() {
  if (!environment_.prompts) environment_.prompts = MakeHostPrompts();
  return *environment_.prompts;
}

void clsExtension::CreateWorkFolders() {
  // Installed for every user, the folder is no one's to write.
  if (environment_.kind == InstallationKind::Shared) return;
  EnsureFolder(environment_.installationFolder / "temp");
  EnsureFolder(environment_.installationFolder / "output");
}

// Inside a widget host, call-stack reports go to the error-log window and
// messages to the host's message boxes.
void clsExtension::InstallErrorLog() {
  if (errorLogInstalled_ || !InWidgetHost()) return;
  ErrorHandling::Install(viewers::QtErrorDialogFactory(), &Prompts());
  errorLogInstalled_ = true;
}

void clsExtension::RemoveErrorLog() {
  if (!errorLogInstalled_) return;
  ErrorHandling::ReleaseDialog();
  ErrorHandling::Install(nullptr, nullptr);
  errorLogInstalled_ = false;
}

}  // namespace quaro::ext
