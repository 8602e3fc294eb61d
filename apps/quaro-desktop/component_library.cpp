/*
 * Opens a library with dlopen, looks up its entry points once and calls them through guards that
 * turn a failure into a result code or a null object. The constructor finds every entry point or
 * throws, so the other methods use the function pointers unchecked.
 */
#include "component_library.h"

#include <dlfcn.h>

#include "guarded_call.h"
#include "util/error.h"

namespace quaro::desktop {

namespace {

constexpr const char* kSource = "quaro-desktop";

template <class Fn>
Fn EntryPoint(void* handle, const char* name, const std::string& path) {
  void* symbol = dlsym(handle, name);
  if (symbol == nullptr) {
    throw Error(errc::kFileNotFound, kSource, "The library " + path + " has no entry point " + name);
  }
  return reinterpret_cast<Fn>(symbol);
}

}  // namespace

void ComponentLibrary::HandleCloser::operator()(void* handle) const { dlclose(handle); }

ComponentLibrary::ComponentLibrary(const std::string& path) : path_(path) {
  // RTLD_NOW resolves the library's undefined functions here, so a missing one fails the load and
  // not some later call. RTLD_LOCAL keeps its symbols out of the lookup for libraries loaded
  // afterwards.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = dlerror();
    throw Error(errc::kFileNotFound, kSource,
                "Cannot load the library " + path + ": " + (reason != nullptr ? reason : "unknown reason"));
  }
  // Must come before the lookups: when one throws, the destructor doesn't run, but the finished
  // member handle_ still closes the library.
  handle_.reset(handle);
  register_ = EntryPoint<DllRegisterServerFn>(handle, "DllRegisterServer", path);
  unregister_ = EntryPoint<DllUnregisterServerFn>(handle, "DllUnregisterServer", path);
  getClassObject_ = EntryPoint<DllGetClassObjectFn>(handle, "DllGetClassObject", path);
  canUnloadNow_ = EntryPoint<DllCanUnloadNowFn>(handle, "DllCanUnloadNow", path);
}

ComponentLibrary::~ComponentLibrary() {
  // A library that still has live objects stays mapped: unloading it would
  // leave their code behind.
  const int canUnload = GuardedValue("DllCanUnloadNow", host::kFalse, [&] { return canUnloadNow_(); });
  // Letting go of the handle skips the dlclose that handle_ would do after this body. A failed
  // question counts as kFalse, so the library stays mapped then too.
  if (canUnload != host::kOk) static_cast<void>(handle_.release());
}

int ComponentLibrary::Register(host::IComponentRegistry& registry) const {
  return GuardedValue("DllRegisterServer", host::kFail, [&] { return register_(&registry); });
}

int ComponentLibrary::Unregister(host::IComponentRegistry& registry) const {
  return GuardedValue("DllUnregisterServer", host::kFail, [&] { return unregister_(&registry); });
}

host::ComponentPtr ComponentLibrary::CreateInstance(const std::string& clsidOrProgId) const {
  return GuardedValue("CreateInstance", host::ComponentPtr{}, [&]() -> host::ComponentPtr {
    std::unique_ptr<host::IClassFactory> factory;
    if (getClassObject_(clsidOrProgId.c_str(), &factory) != host::kOk || !factory) return nullptr;
    return factory->CreateInstance();
  });
}

}  // namespace quaro::desktop
