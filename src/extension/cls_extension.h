#pragma once

// The extension object: its names, its state in the host's numbering, and
// the work folders it makes while enabled. It also holds what the commands
// share: the installation folder, the prompts and the open windows.

#include <filesystem>
#include <memory>
#include <string>

#include "extension/live_objects.h"
#include "extension/window_registry.h"
#include "host/application.h"
#include "host/component.h"
#include "ui/prompts.h"
#include "util/installation_layout.h"

namespace quaro::ext {

// What an extension object works with; tests give their own.
struct ExtensionEnvironment {
  std::filesystem::path installationFolder;
  // nullptr: the host's prompts (message boxes inside a widget host).
  std::shared_ptr<ui::Prompts> prompts;
  // A shared installation gets no work folders: runs work elsewhere.
  InstallationKind kind = InstallationKind::Private;
};

class clsExtension final : public host::IComponent, public host::IExtension, public host::IExtensionConfig {
 public:
  // In the folder of the loaded library, with the host's prompts.
  clsExtension();
  explicit clsExtension(ExtensionEnvironment environment);
  ~clsExtension() override;

  std::string Name() const override;
  void Startup(host::IApplication& application) override;
  void Shutdown() override;

  std::string ProductName() const override;
  std::string Description() const override;
  // Raises when the work folders can't be made; the stored state stays.
  int State() override;
  void SetState(int state) override;

  const std::filesystem::path& InstallationFolder() const { return environment_.installationFolder; }
  InstallationKind Kind() const { return environment_.kind; }
  host::IApplication* Application() const { return application_; }
  ui::Prompts& Prompts();
  WindowRegistry& Windows() { return windows_; }

 private:
  void CreateWorkFolders();
  void InstallErrorLog();
  void RemoveErrorLog();

  ExtensionEnvironment environment_;
  host::IApplication* application_ = nullptr;
  int state_ = 0;
  bool errorLogInstalled_ = false;
  WindowRegistry windows_;
  LiveObject alive_;
};

}  // namespace quaro::ext
