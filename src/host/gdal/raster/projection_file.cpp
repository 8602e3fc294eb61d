/*
 * Finds the .prj that belongs to a dataset and raises an error that says why it gives no
 * coordinate system. The reason comes from simple checks of the file's bytes first, then from
 * parsing it again with GDAL, whose last error is quoted.
 */
#include "host/gdal/raster/projection_file.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>

#include <cpl_error.h>
#include <cpl_string.h>
#include <ogr_srs_api.h>

#include "host/gdal/gdal_handles.h"
#include "util/error.h"
#include "util/same_text.h"

namespace quaro::host::gdal {
namespace fs = std::filesystem;

namespace {

// GDAL's messages kept from the screen while the file is parsed again.
class QuietErrors {
 public:
  // The reset clears older errors, so the message quoted later comes from this parse.
  QuietErrors() {
    CPLErrorReset();
    CPLPushErrorHandler(CPLQuietErrorHandler);
  }
  ~QuietErrors() { CPLPopErrorHandler(); }
  QuietErrors(const QuietErrors&) = delete;
  QuietErrors& operator=(const QuietErrors&) = delete;
};

// What keeps the file from being read, as GDAL reads it: its lines, a
// UTF-8 byte-order mark dropped, in the ESRI or the WKT form.
std::string WhyUnreadable(const fs::path& prj) {
  std::ifstream in(prj, std::ios::binary);
  if (!in) return "the file cannot be opened";
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Also true for a file of no bytes. The character is taken as unsigned because isspace is
  // undefined for negative values.
  if (std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; }))
    return "the file is empty";
  if (text.find('\0') != std::string::npos) return "the file holds binary data, not a coordinate system";
  QuietErrors quiet;
  StringListPtr lines(CSLLoad2(prj.string().c_str(), -1, -1, nullptr));
  // Shifted in place, terminator included, so the list still owns the same pointer and can free
  // it.
  if (lines && *lines.get() && std::string_view(lines.get()[0]).rfind("\xEF\xBB\xBF", 0) == 0)
    std::memmove(lines.get()[0], lines.get()[0] + 3, std::strlen(lines.get()[0] + 3) + 1);
  OgrSrsPtr srs(OSRNewSpatialReference(nullptr));
  if (lines && OSRImportFromESRI(srs.get(), lines.get()) == OGRERR_NONE)
    return "GDAL reads no coordinate system from it";
  const char* message = CPLGetLastErrorMsg();
  return std::string("it holds no coordinate system that can be read") +
         (message && *message ? " (" + std::string(message) + ")" : "");
}

}  // namespace

void RefuseProjectionFile(const fs::path& prj) {
  throw Error(errc::kBadFileFormat, kErrorSource,
              "Cannot read " + prj.string() + ": " + WhyUnreadable(prj) +
                  "; mend it, or delete it if the data has no coordinate system");
}

std::optional<fs::path> ShapefileProjectionFile(const fs::path& base) {
  for (const char* extension : {".prj", ".PRJ"}) {
    fs::path path = base;
    // Appends to the name instead of replacing an extension: roads.v2 becomes roads.v2.prj.
    path += extension;
    // With an error code, a path that cannot be examined counts as absent instead of throwing.
    std::error_code error;
    if (fs::is_regular_file(path, error)) return path;
  }
  return std::nullopt;
}

std::optional<fs::path> ProjectionFileAmong(const std::vector<std::string>& files) {
  for (const std::string& file : files)
    if (SameTextIgnoringCase(fs::path(file).extension().string(), ".prj")) return fs::path(file);
  return std::nullopt;
}

}  // namespace quaro::host::gdal
