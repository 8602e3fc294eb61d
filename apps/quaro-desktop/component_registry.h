#pragma once

// The host's component registry, kept as a JSON file: the classes that
// libraries register (with the library that serves each) and their type
// libraries. Every change is written through at once.

#include <QString>

#include <optional>
#include <string>
#include <vector>

#include "host/component.h"

namespace quaro::desktop {

struct RegisteredClass {
  host::ComponentClass componentClass;
  std::string libraryPath;

  bool Implements(std::string_view interfaceName) const;
};

struct RegisteredTypeLibrary {
  host::TypeLibrary library;
  std::string libraryPath;
};

class ComponentRegistry : public host::IComponentRegistry {
 public:
  // Reads the file when it exists; a missing file is an empty registry.
  // Raises quaro::Error when the file exists but can't be read as a registry.
  explicit ComponentRegistry(QString filePath);

  // $QUARO_REGISTRY, or components.json in the user's configuration folder.
  static QString DefaultPath();

  const QString& FilePath() const { return filePath_; }
  bool IsEmpty() const { return classes_.empty(); }
  const std::vector<RegisteredClass>& Classes() const { return classes_; }
  const std::vector<RegisteredTypeLibrary>& TypeLibraries() const { return typeLibraries_; }

  // By ProgID or class identifier, without regard to case.
  std::optional<RegisteredClass> Find(std::string_view progIdOrClsid) const;
  std::vector<RegisteredClass> ClassesImplementing(std::string_view interfaceName) const;

  void RegisterTypeLibrary(const host::TypeLibrary& library, const std::string& libraryPath) override;
  void RegisterClass(const host::ComponentClass& componentClass, const std::string& libraryPath) override;
  void UnregisterClass(const std::string& clsid) override;
  void UnregisterTypeLibrary(const std::string& libid) override;

 private:
  void Load();
  void Save() const;

  QString filePath_;
  std::vector<RegisteredClass> classes_;
  std::vector<RegisteredTypeLibrary> typeLibraries_;
};

bool EqualsNoCase(std::string_view a, std::string_view b);

}  // namespace quaro::desktop
