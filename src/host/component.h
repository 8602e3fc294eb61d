#pragma once

// Components: how a host learns of a library's classes and creates them.
// A library exports four entry points (see below); registering writes its
// classes into the host's component registry, a class factory creates
// instances, and the host asks an instance for the interfaces it needs
// with dynamic_cast.

#include <memory>
#include <string>
#include <vector>

namespace quaro::host {

// Base of every object a component library creates.
class IComponent {
 public:
  virtual ~IComponent() = default;
};

using ComponentPtr = std::shared_ptr<IComponent>;

struct ComponentClass {
  std::string clsid;   // "79edfd7a-306a-4f5b-b6eb-6ec87009382b"
  std::string progId;  // "quaro_ext.clsExtension"
  std::string threadingModel = "Apartment";
  // Host interfaces the class implements ("IExtension", "ICommand",
  // "IMenuDef", "IRootLevelMenu", "IToolBarDef", ...), so that a host can
  // tell extensions and command bars apart without creating them.
  std::vector<std::string> interfaces;
};

struct TypeLibrary {
  std::string name;     // "quaro_ext"
  std::string libid;
  std::string version;  // "7.0"
  int locale = 0;
};

// The host's registry of components, written by a library's register
// entry point.
class IComponentRegistry {
 public:
  virtual ~IComponentRegistry() = default;
  virtual void RegisterTypeLibrary(const TypeLibrary& library, const std::string& libraryPath) = 0;
  virtual void RegisterClass(const ComponentClass& componentClass, const std::string& libraryPath) = 0;
  virtual void UnregisterClass(const std::string& clsid) = 0;
  virtual void UnregisterTypeLibrary(const std::string& libid) = 0;
};

class IClassFactory {
 public:
  virtual ~IClassFactory() = default;
  virtual ComponentPtr CreateInstance() = 0;
};

// Result codes of the entry points.
inline constexpr int kOk = 0;                        // S_OK
inline constexpr int kFalse = 1;                     // S_FALSE
inline constexpr int kClassNotAvailable = -2147221231;  // CLASS_E_CLASSNOTAVAILABLE
inline constexpr int kFail = -2147467259;            // E_FAIL

}  // namespace quaro::host

// The four entry points of a component library, looked up with dlsym by
// these names.
extern "C" {
using DllRegisterServerFn = int (*)(quaro::host::IComponentRegistry* registry);
using DllUnregisterServerFn = int (*)(quaro::host::IComponentRegistry* registry);
// clsid: class identifier or ProgID (compared without regard to case).
using DllGetClassObjectFn = int (*)(const char* clsid, std::unique_ptr<quaro::host::IClassFactory>* factory);
using DllCanUnloadNowFn = int (*)();
}
