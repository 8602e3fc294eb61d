#pragma once

// What the analysis dialog makes of the text typed as output shapefile:
// the ".shp" extension, the layer name, and a folder that exists.

#include <functional>
#include <optional>
#include <string>

namespace quaro::setup {

inline constexpr char kPathSeparator = '/';

// The value of an environment variable, empty when unset.
using EnvironmentLookup = std::function<std::string(const char* name)>;
std::string ProcessEnvironment(const char* name);

// Appends ".shp" (or "shp" after a final ".") unless the last three
// characters are "shp" in any letter case or the text names a GeoPackage
// (".gpkg" in any case), whose layer takes the result.
std::string WithShapefileExtension(const std::string& text);

// The layer name of an output path: without a final ".shp" (lower case
// only) or ".gpkg" (any case) and without everything up to the last
// separator.
std::string ThemeNameOf(const std::string& text);

// "Temp", or "Tmp" when that is empty.
std::string FallbackFolder(const EnvironmentLookup& environment);

struct OutputChoice {
  std::string boxText;    // what the output box shows afterwards
  std::string themeName;  // what the layer-name box shows afterwards
  std::string folder;     // the output folder handed to the run
  std::string fileName;   // the output file name handed to the run
  std::string message;    // the "Output Location" message, empty when none
};

// The user's documents folder (XDG_DOCUMENTS_DIR, else ~/Documents) when
// it exists, else the home folder, else the system's temporary folder.
std::string UserOutputFolder(const EnvironmentLookup& environment);

// The whole acceptance of the box; nullopt when the trimmed text is empty.
// Without a folder of its own, nor "Temp" or "Tmp", the output goes to
// defaultFolder, or to the work folder's "output" when that is empty.
std::optional<OutputChoice> AcceptOutputText(const std::string& typed, const std::string& workFolder,
                                             const EnvironmentLookup& environment,
                                             const std::string& defaultFolder = {});

}  // namespace quaro::setup
