/*
 * Takes the registry's IExtension classes, gives the extension manager a factory for each, and
 * starts and enables those not yet loaded. LoadedExtensions later lists what the manager holds,
 * with captions for display, and ReadState asks one entry for its state. Calls into extensions are
 * guarded, so one that fails doesn't stop the others.
 */
#include "extension_loader.h"

#include "guarded_call.h"

namespace quaro::desktop {

namespace {

// The object as an extension, sharing the component's ownership.
std::shared_ptr<host::IExtension> AsExtension(host::ComponentPtr object) {
  // A null object gives a null cast, so a failed Create and an object without the interface end
  // the same way.
  auto* extension = dynamic_cast<host::IExtension*>(object.get());
  if (extension == nullptr) return nullptr;
  return std::shared_ptr<host::IExtension>(std::move(object), extension);
}

}  // namespace

void LoadRegisteredExtensions(ComponentHost& components, host::gdal::GdalApplication& application) {
  auto& manager = application.Extensions();
  for (const auto& entry : components.Registry().ClassesImplementing("IExtension")) {
    // Copied because the factory lambda below outlives this loop's entry; a reference would dangle
    // when AddExtension calls it later.
    const std::string clsid = entry.componentClass.clsid;
    const std::string& progId = entry.componentClass.progId;
    manager.RegisterExtension(progId, [&components, clsid] { return AsExtension(components.Create(clsid)); });
    // An extension already in the manager keeps its instance and its state; only its factory was
    // registered.
    if (manager.FindExtension(progId) != nullptr) continue;
    auto extension = AsExtension(components.Create(clsid));
    if (!extension) continue;
    if (!GuardedCall("starting an extension", [&] { manager.LoadExtension(progId, extension); })) continue;
    // A new extension starts switched on, so that its commands work at once.
    if (auto* config = dynamic_cast<host::IExtensionConfig*>(extension.get())) {
      GuardedCall("IExtensionConfig::SetState",
                  [&] { config->SetState(static_cast<int>(host::ExtensionState::Enabled)); });
    }
  }
}

std::vector<ExtensionEntry> LoadedExtensions(host::gdal::GdalApplication& application) {
  std::vector<ExtensionEntry> entries;
  auto& manager = application.Extensions();
  for (const auto& progId : manager.LoadedProgIds()) {
    host::IExtension* extension = manager.FindExtension(progId);
    if (extension == nullptr) continue;
    ExtensionEntry entry;
    entry.progId = progId;
    entry.config = dynamic_cast<host::IExtensionConfig*>(extension);
    if (entry.config != nullptr) {
      entry.caption = GuardedValue("IExtensionConfig::ProductName", std::string{}, [&] { return entry.config->ProductName(); });
    }
    // The caption falls back in steps: the product name, then the extension's name when that is
    // empty or can't be read, then the ProgID when reading the name fails.
    if (entry.caption.empty()) {
      entry.caption = GuardedValue("IExtension::Name", progId, [&] { return extension->Name(); });
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

int ReadState(const ExtensionEntry& entry) {
  const int unavailable = static_cast<int>(host::ExtensionState::Unavailable);
  if (entry.config == nullptr) return unavailable;
  return GuardedValue("IExtensionConfig::State", unavailable, [&] { return entry.config->State(); });
}

}  // namespace quaro::desktop
