/*
 * Holds the table from which the library is registered and its objects are made. Each row pairs
 * what the host is told about a class with a function that makes a fresh object of it. The table
 * is built on the first call of Classes and then stays unchanged, so pointers from FindClass stay
 * good as long as the library is loaded.
 */
#include "extension/class_table.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>

#include "extension/class_ids.h"
#include "extension/cls_commands.h"
#include "extension/cls_extension.h"
#include "extension/cls_menu_def.h"
#include "extension/engine_component.h"
#include "util/same_text.h"

namespace quaro::ext {
namespace {

// Takes off one pair of braces at most; a lone brace stays as it is. The result views the caller's
// characters, which must outlive it.
std::string_view WithoutBraces(std::string_view id) {
  if (id.size() >= 2 && id.front() == '{' && id.back() == '}') return id.substr(1, id.size() - 2);
  return id;
}

ClassEntry Entry(const char* clsid, const char* name, std::vector<std::string> interfaces,
                 std::function<host::ComponentPtr()> create) {
  host::ComponentClass info;
  info.clsid = clsid;
  // Gives "quaro_ext.clsMenuDef", while the menu and toolbar code asks for "QUARO_EXT.clsMenuDef";
  // the two meet only because FindClass ignores case.
  info.progId = std::string(kLibraryName) + "." + name;
  info.interfaces = std::move(interfaces);
  return ClassEntry{std::move(info), std::move(create)};
}

template <class T>
std::function<host::ComponentPtr()> Make() {
  return [] { return std::make_shared<T>(); };
}

// The lambda keeps the pointer, not the text, so the name must live as long as the table; the
// string literals below do.
std::function<host::ComponentPtr()> MakeEngine(const char* name) {
  return [name] { return std::make_shared<EngineComponent>(name); };
}

std::vector<ClassEntry> BuildClasses() {
  std::vector<ClassEntry> classes;
  classes.push_back(Entry("79edfd7a-306a-4f5b-b6eb-6ec87009382b", "clsExtension", {"IExtension", "IExtensionConfig"},
                          Make<clsExtension>()));
  classes.push_back(Entry("ab4efe3b-4d32-4cea-836b-7c0aa5c4a51f", "clsCommands", {"ICommand", "ICommandSubType"},
                          Make<clsCommands>()));
  classes.push_back(Entry("4e2d4d03-e63d-498f-8095-af1be28540d2", "clsMenuDef", {"IMenuDef", "IRootLevelMenu"},
                          Make<clsMenuDef>()));
  classes.push_back(Entry("6d2dee0f-7145-4260-a626-c0d87d182e40", "clsToolbar", {"IToolBarDef"}, Make<clsToolbar>()));
  const std::pair<const char*, const char*> engine[] = {
      {"e39068f5-78ab-4408-9327-2d266dce632e", "clsISExecuteModel"},
      {"0e0ab82e-3fc3-4c0a-b114-f9ecf02c97b1", "clsISGetLCArea"},
      {"9d55bd1b-4f73-4741-a393-ef7aab680853", "clsPopulationDensity"},
      {"8d0e5868-47cb-40f2-b3a3-e1f209c16fdf", "clsReadParams"},
      {"f3183ddf-4645-438e-bf6e-1cc17b97d9ba", "clsISDSAdjustment"},
      {"b3ce7e4b-035a-411a-9a33-8bf86262ca06", "clsISTableFunctions"},
  };
  // Engine classes are listed with no host interfaces.
  for (const auto& [clsid, name] : engine) classes.push_back(Entry(clsid, name, {}, MakeEngine(name)));
  return classes;
}

}  // namespace

const std::vector<ClassEntry>& Classes() {
  static const std::vector<ClassEntry> classes = BuildClasses();
  return classes;
}

const ClassEntry* FindClass(std::string_view clsidOrProgId) {
  std::string_view id = WithoutBraces(clsidOrProgId);
  // One search serves both forms, since an entry matches by identifier or by ProgID.
  for (const ClassEntry& entry : Classes())
    if (SameTextIgnoringCase(id, entry.info.clsid) || SameTextIgnoringCase(id, entry.info.progId)) return &entry;
  return nullptr;
}

host::TypeLibrary LibraryInfo() { return host::TypeLibrary{kLibraryName, kLibraryId, kLibraryVersion, kLibraryLocale}; }

}  // namespace quaro::ext
