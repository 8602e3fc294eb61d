// The four entry points through which a host registers the library and
// creates its objects. Nothing thrown inside leaves them.

#include <memory>
#include <string>
#include <type_traits>

#include "errors/trap.h"
#include "extension/class_table.h"
#include "extension/installation_folder.h"
#include "extension/live_objects.h"
#include "host/component.h"

namespace quaro::ext {
namespace {

// Makes objects of one table row; DllGetClassObject hands it to the host, which then owns it.
class ClassFactory final : public host::IClassFactory {
 public:
  explicit ClassFactory(const ClassEntry& entry) : entry_(entry) {}

  // nullptr when the object can't be made.
  host::ComponentPtr CreateInstance() override {
    host::ComponentPtr made;
    // If the maker throws, the assignment never happens and made is still null.
    ShieldHostCall([&] { made = entry_.create(); });
    return made;
  }

 private:
  // A reference into the static table, not a copy, so the entry passed in must outlive the
  // factory.
  const ClassEntry& entry_;
  LiveObject alive_;
};

}  // namespace
}  // namespace quaro::ext

#define QUARO_EXPORT __attribute__((visibility("default")))

extern "C" {

QUARO_EXPORT int DllRegisterServer(quaro::host::IComponentRegistry* registry) {
  using namespace quaro;
  if (!registry) return host::kFail;
  // A throw part way ends the loop and gives kFail; what was registered by then stays registered.
  bool done = ShieldHostCall([&] {
    std::string path = ext::LibraryFilePath().string();
    registry->RegisterTypeLibrary(ext::LibraryInfo(), path);
    for (const ext::ClassEntry& entry : ext::Classes()) registry->RegisterClass(entry.info, path);
  });
  return done ? host::kOk : host::kFail;
}

QUARO_EXPORT int DllUnregisterServer(quaro::host::IComponentRegistry* registry) {
  using namespace quaro;
  if (!registry) return host::kFail;
  bool done = ShieldHostCall([&] {
    // Goes the other way round from registration: the classes first, the type library last.
    for (const ext::ClassEntry& entry : ext::Classes()) registry->UnregisterClass(entry.info.clsid);
    registry->UnregisterTypeLibrary(ext::LibraryInfo().libid);
  });
  return done ? host::kOk : host::kFail;
}

QUARO_EXPORT int DllGetClassObject(const char* clsid, std::unique_ptr<quaro::host::IClassFactory>* factory) {
  using namespace quaro;
  if (!clsid || !factory) return host::kFail;
  // Stands when the lookup finds no class, in which case *factory is left as it was. An exception
  // gives kFail instead, whatever result holds.
  int result = host::kClassNotAvailable;
  bool done = ShieldHostCall([&] {
    if (const ext::ClassEntry* entry = ext::FindClass(clsid)) {
      *factory = std::make_unique<ext::ClassFactory>(*entry);
      result = host::kOk;
    }
  });
  return done ? result : host::kFail;
}

// Answers kOk only at a count of zero; a single object still alive gives kFalse.
QUARO_EXPORT int DllCanUnloadNow() {
  return quaro::ext::LiveObject::Count() == 0 ? quaro::host::kOk : quaro::host::kFalse;
}

}  // extern "C"

// With C linkage the exported names carry no parameter types, so a signature that drifted from the
// host's would still link. These checks turn such a mismatch into a compile error.
static_assert(std::is_same_v<decltype(&DllRegisterServer), DllRegisterServerFn>);
static_assert(std::is_same_v<decltype(&DllUnregisterServer), DllUnregisterServerFn>);
static_assert(std::is_same_v<decltype(&DllGetClassObject), DllGetClassObjectFn>);
static_assert(std::is_same_v<decltype(&DllCanUnloadNow), DllCanUnloadNowFn>);
