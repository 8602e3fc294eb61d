// A component library whose objects throw from their members, so that the
// desktop's tests can show that nothing an extension throws ends the host.

#include <memory>
#include <stdexcept>
#include <string>

#include "host/application.h"
#include "host/commands.h"
#include "host/component.h"

namespace {

using namespace quaro::host;

class FaultyExtension : public IComponent, public IExtension, public IExtensionConfig {
 public:
  std::string Name() const override { return "Faulty"; }
  // The object can be created and its Name read; the failure comes only when the extension is
  // started, which keeps it out of the loaded extensions.
  void Startup(IApplication&) override { throw std::runtime_error("startup fails"); }
  void Shutdown() override {}
  std::string ProductName() const override { throw std::runtime_error("no name"); }
  std::string Description() const override { return {}; }
  int State() override { throw std::runtime_error("no state"); }
  void SetState(int) override { throw std::runtime_error("no state"); }
};

class FaultyMenu : public IComponent, public IMenuDef, public IRootLevelMenu {
 public:
  std::string Name() override { return "Faulty"; }
  std::string Caption() override { return "Faulty"; }
  int ItemCount() override { return 3; }
  // Three items are announced but just one is usable. Position 0 names the command in a different
  // case from its registration, so the lookup must ignore case. Position 1 throws, and position 2
  // names a class that kEntries does not hold.
  void GetItemInfo(int pos, ItemDef& item) override {
    if (pos == 1) throw std::runtime_error("no item");
    item.id = pos == 0 ? "FAULTY.clsCommand" : "faulty.clsMissing";
    item.subType = 1;
  }
};

// Name, Caption and Message answer normally, so a menu item can still be made from them. Enabled
// and Tooltip throw standard exceptions but OnClick throws an int, so a host that catches only
// std::exception would get past the first two and still be ended by a click.
class FaultyCommand : public IComponent, public ICommand {
 public:
  bool Enabled() override { throw std::runtime_error("no state"); }
  bool Checked() override { return false; }
  std::string Name() override { return "Boom"; }
  std::string Caption() override { return "Boom"; }
  std::string Tooltip() override { throw std::runtime_error("no tip"); }
  std::string Message() override { return "Boom"; }
  std::string HelpFile() override { return {}; }
  int HelpContextID() override { return 0; }
  int Bitmap() override { return 0; }
  std::string Category() override { return {}; }
  void OnCreate(IApplication*) override {}
  void OnClick() override { throw 42; }  // not even a std::exception
};

struct Entry {
  const char* clsid;
  const char* progId;
  std::vector<std::string> interfaces;
};

// DllGetClassObject refers to these entries by index, so their order must match its branches. It
// compares against a lowered id, so a clsid containing letters must be written in lower case here.
const Entry kEntries[] = {
    {"00000000-0000-0000-0000-000000000001", "faulty.clsExtension", {"IExtension", "IExtensionConfig"}},
    {"00000000-0000-0000-0000-000000000002", "faulty.clsMenu", {"IMenuDef", "IRootLevelMenu"}},
    {"00000000-0000-0000-0000-000000000003", "faulty.clsCommand", {"ICommand"}},
};

template <class T>
class Factory : public IClassFactory {
 public:
  ComponentPtr CreateInstance() override { return std::make_shared<T>(); }
};

std::string Lower(std::string text) {
  // tolower is undefined for negative values other than EOF, which a plain char can hold, hence
  // the cast to unsigned char first.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

extern "C" {

// C linkage keeps the name unmangled and default visibility keeps it exported even from a build
// that hides symbols, so a host can look it up by name.
__attribute__((visibility("default"))) int DllRegisterServer(IComponentRegistry* registry) {
  for (const Entry& entry : kEntries) {
    ComponentClass info;
    info.clsid = entry.clsid;
    info.progId = entry.progId;
    info.interfaces = entry.interfaces;
    // The test hands this same macro to RegisterLibrary, so the recorded path is that of the
    // library being registered.
    registry->RegisterClass(info, FAULTY_EXTENSION_PATH);
  }
  return kOk;
}

__attribute__((visibility("default"))) int DllUnregisterServer(IComponentRegistry* registry) {
  for (const Entry& entry : kEntries) registry->UnregisterClass(entry.clsid);
  return kOk;
}

// The caller owns the factory it receives. For an unknown clsid the pointer is left untouched and
// only the return code tells, so that must be checked first. The clsid must not be null, as a
// string is built from it.
__attribute__((visibility("default"))) int DllGetClassObject(const char* clsid, std::unique_ptr<IClassFactory>* factory) {
  const std::string id = Lower(clsid);
  if (id == kEntries[0].clsid) *factory = std::make_unique<Factory<FaultyExtension>>();
  else if (id == kEntries[1].clsid) *factory = std::make_unique<Factory<FaultyMenu>>();
  else if (id == kEntries[2].clsid) *factory = std::make_unique<Factory<FaultyCommand>>();
  else return kClassNotAvailable;
  return kOk;
}

// Live objects are not counted here, so the library cannot tell when its code is no longer needed
// and always answers no.
__attribute__((visibility("default"))) int DllCanUnloadNow() { return kFalse; }

}  // extern "C"
