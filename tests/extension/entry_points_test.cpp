/*
 * Loads the built library from its file and drives it through its four exported functions, with no
 * class of the library named in the code. Registration is checked against a recording registry,
 * and objects are made through class factories and reached by casting to host interfaces. The last
 * test chains these steps as a host does: extension, toolbar, menu, then the commands the menu
 * lists. Objects and factories keep the library in use, so they have to be gone before it is
 * closed.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/application.h"
#include "host/commands.h"
#include "host/component.h"
#include "host/memory/memory_application.h"
#include "support/fixtures.h"

namespace quaro::ext {
namespace {

// Keeps what it is told in call order. Classes and type libraries share one list of paths and one
// list of removals, so a test can check every path in one loop and see that the library is removed
// last.
class RecordingRegistry final : public host::IComponentRegistry {
 public:
  void RegisterTypeLibrary(const host::TypeLibrary& library, const std::string& path) override {
    libraries.push_back(library);
    paths.push_back(path);
  }
  void RegisterClass(const host::ComponentClass& componentClass, const std::string& path) override {
    classes.push_back(componentClass);
    paths.push_back(path);
  }
  void UnregisterClass(const std::string& clsid) override { removed.push_back(clsid); }
  void UnregisterTypeLibrary(const std::string& libid) override { removed.push_back(libid); }

  std::vector<host::TypeLibrary> libraries;
  std::vector<host::ComponentClass> classes;
  std::vector<std::string> paths;
  std::vector<std::string> removed;
};

// The library as a host loads it: by file, through its four entry points.
class LoadedLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    // RTLD_NOW resolves every symbol while loading, so an unresolved function fails here with its
    // dlerror text and not in the middle of a test.
    handle = dlopen((test::InstallDir() / "libquaro_ext.so").c_str(), RTLD_NOW);
    ASSERT_NE(handle, nullptr) << dlerror();
    Register = reinterpret_cast<DllRegisterServerFn>(dlsym(handle, "DllRegisterServer"));
    Unregister = reinterpret_cast<DllUnregisterServerFn>(dlsym(handle, "DllUnregisterServer"));
    GetClassObject = reinterpret_cast<DllGetClassObjectFn>(dlsym(handle, "DllGetClassObject"));
    CanUnloadNow = reinterpret_cast<DllCanUnloadNowFn>(dlsym(handle, "DllCanUnloadNow"));
    // dlsym gives null for a name that isn't exported. Checking all four here lets the tests call
    // them without looking again.
    ASSERT_TRUE(Register && Unregister && GetClassObject && CanUnloadNow);
  }
  // GoogleTest runs TearDown even when SetUp stopped at a failed assertion, so the handle may
  // still be null. The objects a test made are its locals and are destroyed before this, while
  // their destructors' code is still loaded.
  void TearDown() override {
    if (handle) dlclose(handle);
  }

  // Returns null when there is no factory, so callers check the object. The factory is dropped on
  // return, and the object it made lives on without it.
  host::ComponentPtr Create(const char* id) {
    std::unique_ptr<host::IClassFactory> factory;
    EXPECT_EQ(GetClassObject(id, &factory), host::kOk) << id;
    return factory ? factory->CreateInstance() : nullptr;
  }

  void* handle = nullptr;
  DllRegisterServerFn Register = nullptr;
  DllUnregisterServerFn Unregister = nullptr;
  DllGetClassObjectFn GetClassObject = nullptr;
  DllCanUnloadNowFn CanUnloadNow = nullptr;
};

// ProgID to class identifier, in lower case and without braces. The tests use it both as the
// expected registration and as the list of classes that can be created.
const std::map<std::string, std::string> kClasses = {
    {"quaro_ext.clsExtension", "79edfd7a-306a-4f5b-b6eb-6ec87009382b"},
    {"quaro_ext.clsCommands", "ab4efe3b-4d32-4cea-836b-7c0aa5c4a51f"},
    {"quaro_ext.clsMenuDef", "4e2d4d03-e63d-498f-8095-af1be28540d2"},
    {"quaro_ext.clsToolbar", "6d2dee0f-7145-4260-a626-c0d87d182e40"},
    {"quaro_ext.clsISExecuteModel", "e39068f5-78ab-4408-9327-2d266dce632e"},
    {"quaro_ext.clsISGetLCArea", "0e0ab82e-3fc3-4c0a-b114-f9ecf02c97b1"},
    {"quaro_ext.clsPopulationDensity", "9d55bd1b-4f73-4741-a393-ef7aab680853"},
    {"quaro_ext.clsReadParams", "8d0e5868-47cb-40f2-b3a3-e1f209c16fdf"},
    {"quaro_ext.clsISDSAdjustment", "f3183ddf-4645-438e-bf6e-1cc17b97d9ba"},
    {"quaro_ext.clsISTableFunctions", "b3ce7e4b-035a-411a-9a33-8bf86262ca06"},
};

TEST_F(LoadedLibrary, RegistersTheTenClassesAndTheTypeLibrary) {
  RecordingRegistry registry;
  ASSERT_EQ(Register(&registry), host::kOk);

  ASSERT_EQ(registry.libraries.size(), 1u);
  EXPECT_EQ(registry.libraries[0].name, "quaro_ext");
  EXPECT_EQ(registry.libraries[0].libid, "3423e658-4aa2-4779-b4cc-6d664ebafbc0");
  EXPECT_EQ(registry.libraries[0].version, "7.0");
  EXPECT_EQ(registry.libraries[0].locale, 0x409);

  std::map<std::string, std::string> registered;
  for (const host::ComponentClass& c : registry.classes) {
    registered[c.progId] = c.clsid;
    EXPECT_EQ(c.threadingModel, "Apartment") << c.progId;
  }
  // Comparing whole maps catches a missing class, an extra one and a changed identifier alike.
  EXPECT_EQ(registered, kClasses);
  // Only the folders are compared, after links are resolved, because the file's real name carries
  // a version.
  for (const std::string& path : registry.paths)
    EXPECT_EQ(std::filesystem::canonical(path).parent_path(), std::filesystem::canonical(test::InstallDir()));

  std::map<std::string, std::vector<std::string>> interfaces;
  for (const host::ComponentClass& c : registry.classes) interfaces[c.progId] = c.interfaces;
  EXPECT_EQ(interfaces["quaro_ext.clsExtension"], (std::vector<std::string>{"IExtension", "IExtensionConfig"}));
  EXPECT_EQ(interfaces["quaro_ext.clsCommands"], (std::vector<std::string>{"ICommand", "ICommandSubType"}));
  EXPECT_EQ(interfaces["quaro_ext.clsMenuDef"], (std::vector<std::string>{"IMenuDef", "IRootLevelMenu"}));
  EXPECT_EQ(interfaces["quaro_ext.clsToolbar"], (std::vector<std::string>{"IToolBarDef"}));
  EXPECT_TRUE(interfaces["quaro_ext.clsReadParams"].empty());

  ASSERT_EQ(Unregister(&registry), host::kOk);
  // Ten classes and one type library make 11 removals, with the library's identifier at the end.
  EXPECT_EQ(registry.removed.size(), 11u);
  EXPECT_EQ(registry.removed.back(), "3423e658-4aa2-4779-b4cc-6d664ebafbc0");
  EXPECT_EQ(Register(nullptr), host::kFail);
}

TEST_F(LoadedLibrary, ClassObjectsByProgIdOrIdentifierInAnyCase) {
  // The same class by ProgID in two spellings, by identifier in capitals, and by identifier in
  // braces.
  for (const char* id : {"quaro_ext.clsExtension", "QUARO_EXT.CLSEXTENSION", "79EDFD7A-306A-4F5B-B6EB-6EC87009382B",
                         "{79edfd7a-306a-4f5b-b6eb-6ec87009382b}"}) {
    host::ComponentPtr made = Create(id);
    auto* extension = dynamic_cast<host::IExtension*>(made.get());
    ASSERT_NE(extension, nullptr) << id;
    EXPECT_EQ(extension->Name(), "QUARO");
  }
  for (const auto& [progId, clsid] : kClasses) EXPECT_NE(Create(clsid.c_str()), nullptr) << progId;

  std::unique_ptr<host::IClassFactory> factory;
  // An unknown class and a bad call get different answers: kClassNotAvailable with the factory
  // left null, against kFail for a null identifier or a null place to put the factory.
  EXPECT_EQ(GetClassObject("quaro_ext.clsNothing", &factory), host::kClassNotAvailable);
  EXPECT_EQ(factory, nullptr);
  EXPECT_EQ(GetClassObject(nullptr, &factory), host::kFail);
  EXPECT_EQ(GetClassObject("quaro_ext.clsMenuDef", nullptr), host::kFail);
}

TEST_F(LoadedLibrary, CanUnloadOnlyWhenNoObjectIsAlive) {
  ASSERT_EQ(CanUnloadNow(), host::kOk);
  std::unique_ptr<host::IClassFactory> factory;
  ASSERT_EQ(GetClassObject("quaro_ext.clsCommands", &factory), host::kOk);
  EXPECT_EQ(CanUnloadNow(), host::kFalse) << "a factory holds the library";
  host::ComponentPtr command = factory->CreateInstance();
  // The factory goes first, so the next check sees the command alone holding the library.
  // Resetting both together wouldn't show that an object counts without its factory.
  factory.reset();
  EXPECT_EQ(CanUnloadNow(), host::kFalse) << "a command holds the library";
  command.reset();
  EXPECT_EQ(CanUnloadNow(), host::kOk);
}

TEST_F(LoadedLibrary, HostBuildsTheCommandBarsAndTheCommandsFollowTheExtension) {
  host::ComponentPtr extensionObject = Create("QUARO_EXT.clsExtension");
  // Shares ownership with the created object, while the config pointer below only borrows it;
  // extensionObject has to stay alive for as long as config is used.
  auto extension = std::dynamic_pointer_cast<host::IExtension>(extensionObject);
  auto* config = dynamic_cast<host::IExtensionConfig*>(extensionObject.get());
  ASSERT_TRUE(extension && config);
  host::MemoryApplication application;
  auto raster = std::make_shared<host::FakeExtension>("raster analysis");
  raster->SetStateSilently(1);
  application.MemoryExtensions().Register(host::kRasterExtensionProgId, raster);
  application.MemoryExtensions().Register("quaro_ext.clsExtension", extension);
  // The extension is registered and started before the commands exist, because a command looks it
  // up in OnCreate.
  extension->Startup(application);

  host::ComponentPtr toolbarObject = Create("quaro_ext.clsToolbar");
  auto* toolbar = dynamic_cast<host::IToolBarDef*>(toolbarObject.get());
  ASSERT_NE(toolbar, nullptr);
  host::ItemDef menuItem;
  // The toolbar's first item carries the identifier of the menu class, and the menu's items carry
  // those of the commands. Following them proves that the identifiers lead to classes the library
  // can make.
  toolbar->GetItemInfo(0, menuItem);
  host::ComponentPtr menuObject = Create(menuItem.id.c_str());
  auto* menu = dynamic_cast<host::IMenuDef*>(menuObject.get());
  ASSERT_NE(menu, nullptr);
  EXPECT_NE(dynamic_cast<host::IRootLevelMenu*>(menuObject.get()), nullptr);

  std::vector<host::ComponentPtr> commands;
  for (int pos = 0; pos < menu->ItemCount(); ++pos) {
    host::ItemDef item;
    menu->GetItemInfo(pos, item);
    commands.push_back(Create(item.id.c_str()));
    auto* subType = dynamic_cast<host::ICommandSubType*>(commands.back().get());
    auto* command = dynamic_cast<host::ICommand*>(commands.back().get());
    ASSERT_TRUE(subType && command);
    // The items can share a class, so the subtype is what sets one command apart from another; it
    // is given before OnCreate.
    subType->SetSubType(item.subType);
    command->OnCreate(&application);
  }
  auto enabled = [&] {
    int count = 0;
    for (auto& object : commands) count += dynamic_cast<host::ICommand*>(object.get())->Enabled() ? 1 : 0;
    return count;
  };
  // No state has been set yet, so the extension isn't enabled and none of the commands are.
  EXPECT_EQ(enabled(), 0);
  config->SetState(1);
  EXPECT_EQ(enabled(), 6);
  // Nothing here makes these folders directly. They come from the Enabled calls, which read the
  // enabled state, and they lie beside the library because no other install folder was given.
  EXPECT_TRUE(std::filesystem::is_directory(test::InstallDir() / "temp"));
  EXPECT_TRUE(std::filesystem::is_directory(test::InstallDir() / "output"));
  config->SetState(2);
  EXPECT_EQ(enabled(), 0);
  extension->Shutdown();
}

}  // namespace
}  // namespace quaro::ext
