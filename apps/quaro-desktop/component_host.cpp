/*
 * Turns a ProgID or class identifier into a live object: the registry entry names a library, the
 * library is taken from a cache or loaded, and its class factory is asked by class identifier.
 * RegisterLibrary and UnregisterLibrary bypass that cache and open a library for a single call.
 */
#include "component_host.h"

#include <QDebug>

#include "guarded_call.h"

namespace quaro::desktop {

host::ComponentPtr ComponentHost::Create(std::string_view progIdOrClsid) {
  const auto entry = registry_.Find(progIdOrClsid);
  if (!entry) {
    qWarning().noquote() << "quaro-desktop: no registered class" << QString::fromUtf8(progIdOrClsid.data(), progIdOrClsid.size());
    return nullptr;
  }
  ComponentLibrary* library = Library(entry->libraryPath);
  if (library == nullptr) return nullptr;
  auto object = library->CreateInstance(entry->componentClass.clsid);
  if (!object) {
    qWarning().noquote() << "quaro-desktop: the library" << QString::fromStdString(entry->libraryPath)
                         << "made no object of" << QString::fromStdString(entry->componentClass.progId);
  }
  return object;
}

ComponentLibrary* ComponentHost::Library(const std::string& path) {
  auto found = libraries_.find(path);
  if (found != libraries_.end()) return found->second.get();
  std::unique_ptr<ComponentLibrary> library;
  // The constructor throws when the load fails, which leaves the pointer null. Nothing is cached
  // then, so the next request for this path tries again.
  GuardedCall("loading a component library", [&] { library = std::make_unique<ComponentLibrary>(path); });
  if (!library) return nullptr;
  return libraries_.emplace(path, std::move(library)).first->second.get();
}

namespace {

template <class Call>
int WithLibrary(const std::string& path, Call&& call) {
  std::unique_ptr<ComponentLibrary> library;
  GuardedCall("loading a component library", [&] { library = std::make_unique<ComponentLibrary>(path); });
  // The ComponentLibrary is destroyed on return, so the call may hand back a result code but no
  // pointer into the library.
  return library ? call(*library) : host::kFail;
}

}  // namespace

int RegisterLibrary(const std::string& path, ComponentRegistry& registry) {
  return WithLibrary(path, [&](const ComponentLibrary& library) { return library.Register(registry); });
}

int UnregisterLibrary(const std::string& path, ComponentRegistry& registry) {
  return WithLibrary(path, [&](const ComponentLibrary& library) { return library.Unregister(registry); });
}

}  // namespace quaro::desktop
