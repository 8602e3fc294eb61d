/*
 * Holds the registered classes and type libraries in two vectors and mirrors them in one JSON
 * file. The constructor loads the file once; from then on lookups read the vectors, and each
 * register or unregister call changes a vector and rewrites the whole file. Read and write
 * failures are thrown as Error. Identifiers are compared without regard to case, interface names
 * exactly.
 */
#include "component_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <cctype>

#include "util/error.h"

namespace quaro::desktop {

namespace {

constexpr const char* kSource = "quaro-desktop";

// A missing key or a value that isn't a string gives an empty string, not an error.
std::string Text(const QJsonObject& object, const char* key) { return object.value(key).toString().toStdString(); }

// The keys here must match those ClassFromJson reads; a key renamed on one side only comes back
// empty after the next load.
QJsonObject ClassToJson(const RegisteredClass& entry) {
  QJsonArray interfaces;
  for (const auto& name : entry.componentClass.interfaces) interfaces.append(QString::fromStdString(name));
  return QJsonObject{{"clsid", QString::fromStdString(entry.componentClass.clsid)},
                     {"progId", QString::fromStdString(entry.componentClass.progId)},
                     {"threadingModel", QString::fromStdString(entry.componentClass.threadingModel)},
                     {"interfaces", interfaces},
                     {"library", QString::fromStdString(entry.libraryPath)}};
}

RegisteredClass ClassFromJson(const QJsonObject& object) {
  RegisteredClass entry;
  entry.componentClass.clsid = Text(object, "clsid");
  entry.componentClass.progId = Text(object, "progId");
  entry.componentClass.threadingModel = Text(object, "threadingModel");
  // Without an "interfaces" array the loop runs zero times, and the class then implements nothing
  // as far as ClassesImplementing can tell.
  for (const auto& name : object.value("interfaces").toArray()) {
    entry.componentClass.interfaces.push_back(name.toString().toStdString());
  }
  entry.libraryPath = Text(object, "library");
  return entry;
}

QJsonObject TypeLibraryToJson(const RegisteredTypeLibrary& entry) {
  return QJsonObject{{"name", QString::fromStdString(entry.library.name)},
                     {"libid", QString::fromStdString(entry.library.libid)},
                     {"version", QString::fromStdString(entry.library.version)},
                     {"locale", entry.library.locale},
                     {"library", QString::fromStdString(entry.libraryPath)}};
}

RegisteredTypeLibrary TypeLibraryFromJson(const QJsonObject& object) {
  RegisteredTypeLibrary entry;
  entry.library.name = Text(object, "name");
  entry.library.libid = Text(object, "libid");
  entry.library.version = Text(object, "version");
  // Gives 0 when the locale is missing or isn't a number.
  entry.library.locale = object.value("locale").toInt();
  entry.libraryPath = Text(object, "library");
  return entry;
}

}  // namespace

// The four-iterator form of std::equal also compares lengths: "App.Tool" equals "app.tool", but
// "App" doesn't equal "App.Tool". The casts are needed because std::tolower is undefined for
// negative char values, which bytes beyond ASCII can have.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

// Case matters here, unlike in Find: a class listing "IExtension" isn't found as "iextension".
bool RegisteredClass::Implements(std::string_view interfaceName) const {
  const auto& names = componentClass.interfaces;
  return std::any_of(names.begin(), names.end(), [&](const std::string& name) { return name == interfaceName; });
}

ComponentRegistry::ComponentRegistry(QString filePath) : filePath_(std::move(filePath)) { Load(); }

QString ComponentRegistry::DefaultPath() {
  const QString overridden = qEnvironmentVariable("QUARO_REGISTRY");
  if (!overridden.isEmpty()) return overridden;
  // This folder depends on the application's name, so the name has to be set before the path is
  // asked for.
  return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)).filePath("components.json");
}

// The first match in list order wins. The result is a copy, so it stays valid when a later
// registration moves or replaces the entries.
std::optional<RegisteredClass> ComponentRegistry::Find(std::string_view progIdOrClsid) const {
  for (const auto& entry : classes_) {
    if (EqualsNoCase(entry.componentClass.progId, progIdOrClsid) ||
        EqualsNoCase(entry.componentClass.clsid, progIdOrClsid)) {
      return entry;
    }
  }
  return std::nullopt;
}

// Returns copies in list order, so a caller may register or unregister classes while it walks the
// result.
std::vector<RegisteredClass> ComponentRegistry::ClassesImplementing(std::string_view interfaceName) const {
  std::vector<RegisteredClass> found;
  std::copy_if(classes_.begin(), classes_.end(), std::back_inserter(found),
               [&](const RegisteredClass& entry) { return entry.Implements(interfaceName); });
  return found;
}

void ComponentRegistry::RegisterTypeLibrary(const host::TypeLibrary& library, const std::string& libraryPath) {
  // The old entry is removed and the new one appended, so a type library registered again moves to
  // the end of the list, whereas a class keeps its place.
  std::erase_if(typeLibraries_, [&](const auto& entry) { return EqualsNoCase(entry.library.libid, library.libid); });
  typeLibraries_.push_back({library, libraryPath});
  Save();
}

void ComponentRegistry::RegisterClass(const host::ComponentClass& componentClass, const std::string& libraryPath) {
  // A class registered again replaces its old entry, so registering twice
  // leaves one entry per class.
  const auto sameClass = [&](const RegisteredClass& entry) {
    return EqualsNoCase(entry.componentClass.clsid, componentClass.clsid);
  };
  // Replacing in place keeps the class's position, and with it the order in which Find and
  // ClassesImplementing meet the entries. Only the class identifier decides: the same ProgID under
  // another identifier adds a second entry.
  const auto existing = std::find_if(classes_.begin(), classes_.end(), sameClass);
  if (existing != classes_.end()) {
    *existing = {componentClass, libraryPath};
  } else {
    classes_.push_back({componentClass, libraryPath});
  }
  Save();
}

void ComponentRegistry::UnregisterClass(const std::string& clsid) {
  // An unknown identifier removes nothing and raises no error; the file is rewritten all the same.
  std::erase_if(classes_, [&](const auto& entry) { return EqualsNoCase(entry.componentClass.clsid, clsid); });
  Save();
}

void ComponentRegistry::UnregisterTypeLibrary(const std::string& libid) {
  std::erase_if(typeLibraries_, [&](const auto& entry) { return EqualsNoCase(entry.library.libid, libid); });
  Save();
}

// Appends to the vectors without clearing them, which fits its single call from the constructor,
// where both are empty.
void ComponentRegistry::Load() {
  QFile file(filePath_);
  if (!file.exists()) return;
  if (!file.open(QIODevice::ReadOnly)) {
    throw Error(errc::kPathFileAccess, kSource, "Cannot read the component registry " + filePath_.toStdString());
  }
  QJsonParseError parseError;
  const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
  // The object check catches valid JSON of another shape, such as a top-level array. A file of
  // zero bytes is refused here, while {} passes and gives an empty registry.
  if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
    throw Error(errc::kInvalidProcedureCall, kSource,
                "The component registry " + filePath_.toStdString() + " is not valid JSON: " +
                    parseError.errorString().toStdString());
  }
  const QJsonObject root = document.object();
  for (const auto& value : root.value("classes").toArray()) classes_.push_back(ClassFromJson(value.toObject()));
  for (const auto& value : root.value("typeLibraries").toArray()) {
    typeLibraries_.push_back(TypeLibraryFromJson(value.toObject()));
  }
}

void ComponentRegistry::Save() const {
  QJsonArray classes;
  for (const auto& entry : classes_) classes.append(ClassToJson(entry));
  QJsonArray typeLibraries;
  for (const auto& entry : typeLibraries_) typeLibraries.append(TypeLibraryToJson(entry));
  const QJsonObject root{{"classes", classes}, {"typeLibraries", typeLibraries}};

  // QSaveFile doesn't create folders, so the first save in a new configuration folder would fail
  // without this.
  QDir().mkpath(QFileInfo(filePath_).absolutePath());
  // Written beside and renamed over the old file: a failed write never
  // leaves half a registry.
  QSaveFile file(filePath_);
  // The order matters: commit renames the new file into place and is reached only after the open
  // and the write succeeded. Without a commit the old file stays as it was.
  if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(root).toJson()) < 0 || !file.commit()) {
    throw Error(errc::kPathFileAccess, kSource, "Cannot write the component registry " + filePath_.toStdString());
  }
}

}  // namespace quaro::desktop
