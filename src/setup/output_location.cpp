/*
 * Turns the text typed for an output layer into a layer name, a file name and a folder.
 * AcceptOutputText leads: it trims, completes the extension, derives the layer name, splits the
 * path, then replaces a folder that is not there. Environment values come through a lookup passed
 * in by the caller, so nothing but ProcessEnvironment reads the process environment by variable
 * name. UserOutputFolder stands apart and works through its own list of places.
 */
#include "setup/output_location.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace quaro::setup {

namespace {

// Only spaces go; a tab stays. Text of nothing but spaces comes back empty, which AcceptOutputText
// turns into nullopt.
std::string TrimBlanks(const std::string& text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  std::size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

std::string Lower(std::string text) {
  // The unsigned char parameter matters: std::tolower is undefined for a negative char, as bytes
  // above 127 can be.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

bool EndsWith(const std::string& text, const std::string& end) {
  // The size test comes first because the unsigned subtraction would wrap for a text shorter than
  // the ending.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool IsGeoPackageText(const std::string& text) { return EndsWith(Lower(text), ".gpkg"); }

bool IsFolder(const std::string& path) {
  std::error_code error;
  // The error_code overload answers false for an unreadable path where the other one would throw.
  return !path.empty() && std::filesystem::is_directory(path, error);
}

// Stops at one character, so that the root "/" survives.
std::string WithoutFinalSeparators(std::string folder) {
  while (folder.size() > 1 && folder.back() == kPathSeparator) folder.pop_back();
  return folder;
}

}  // namespace

std::string ProcessEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

std::string WithShapefileExtension(const std::string& text) {
  // Shorter text is taken whole, as size() - 3 would wrap and make substr throw.
  std::string lastThree = text.size() >= 3 ? Lower(text.substr(text.size() - 3)) : Lower(text);
  if (lastThree == "shp" || IsGeoPackageText(text)) return text;
  return text + (EndsWith(text, ".") ? "shp" : ".shp");
}

std::string ThemeNameOf(const std::string& text) {
  // The endings differ in length: ".shp" takes 4 characters, ".gpkg" 5, so "/data/roads.gpkg"
  // becomes "/data/roads" and then "roads".
  std::string name = EndsWith(text, ".shp")      ? text.substr(0, text.size() - 4)
                     : IsGeoPackageText(text) ? text.substr(0, text.size() - 5)
                                                : text;
  std::size_t separator = name.rfind(kPathSeparator);
  return separator == std::string::npos ? name : name.substr(separator + 1);
}

std::string FallbackFolder(const EnvironmentLookup& environment) {
  std::string folder = environment("Temp");
  return folder.empty() ? environment("Tmp") : folder;
}

std::string UserOutputFolder(const EnvironmentLookup& environment) {
  const std::string documents = environment("XDG_DOCUMENTS_DIR");
  if (IsFolder(documents)) return WithoutFinalSeparators(documents);
  const std::string home = environment("HOME");
  if (!home.empty() && IsFolder(home + kPathSeparator + "Documents")) {
    return WithoutFinalSeparators(home) + kPathSeparator + "Documents";
  }
  if (IsFolder(home)) return WithoutFinalSeparators(home);
  std::error_code error;
  // On failure the path is empty, and so is the returned string.
  return std::filesystem::temp_directory_path(error).string();
}

std::optional<OutputChoice> AcceptOutputText(const std::string& typed, const std::string& workFolder,
                                             const EnvironmentLookup& environment, const std::string& defaultFolder) {
  std::string text = TrimBlanks(typed);
  if (text.empty()) return std::nullopt;
  OutputChoice choice;
  // The extension must be settled before the names are taken: "/data/roads" gives boxText
  // "/data/roads.shp", themeName "roads", fileName "roads.shp" and folder "/data/".
  text = WithShapefileExtension(text);
  choice.themeName = ThemeNameOf(text);

  std::size_t separator = text.rfind(kPathSeparator);
  choice.fileName = separator == std::string::npos ? text : text.substr(separator + 1);
  // The separator stays on the folder, so "/roads.shp" yields "/" and not the empty string that
  // means no folder was typed.
  choice.folder = separator == std::string::npos ? std::string() : text.substr(0, separator + 1);
  choice.boxText = text;
  if (!IsFolder(choice.folder)) {
    std::string fallback = FallbackFolder(environment);
    // Taken as given: unlike the fallback, it is not tested with IsFolder.
    const std::string lastResort = defaultFolder.empty() ? workFolder + kPathSeparator + "output" : defaultFolder;
    choice.folder = WithoutFinalSeparators(IsFolder(fallback) ? fallback : lastResort);
    choice.message = "Either no path was specified or the path does not exist. \rThe output layer will be created in " +
                     choice.folder + ".";
    choice.boxText = choice.folder + kPathSeparator + choice.fileName;
  }
  return choice;
}

}  // namespace quaro::setup
