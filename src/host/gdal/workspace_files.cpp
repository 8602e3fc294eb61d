/*
 * Maps dataset names to files in a folder and back, by extension and by the header file that marks
 * a GRID folder. Listing and shapefile deletion work from one sorted snapshot of the folder, while
 * the lookups probe for particular paths. Deleting a raster first finds it by the same lookup
 * others use, lets GDAL delete it, then removes what is left. File-system errors mostly go into
 * error codes, and those that matter to the caller are raised as Error.
 */
#include "host/gdal/workspace_files.h"

#include <algorithm>
#include <array>
#include <cctype>

#include <gdal.h>

#include "host/gdal/ogr_handles.h"
#include "util/error.h"

namespace quaro::host::gdal {

namespace fs = std::filesystem;

namespace {

// Compared with the lower-cased rest of a file name after the base name, so entries must be lower
// case and may hold two dots, as .shp.xml does.
constexpr std::array kShapefileSidecars = {".shp", ".shx", ".dbf", ".prj", ".cpg",
                                           ".qix", ".sbn", ".sbx", ".qml", ".shp.xml"};
// The order counts: FindRasterPath takes the first extension that exists, so dem.tif wins over
// dem.img for "dem".
constexpr std::array kRasterExtensions = {".tif", ".tiff", ".img", ".asc", ".vrt", ".bil", ".flt"};

// The unsigned char parameter matters: tolower is undefined for the negative values a plain char
// can hold.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

bool IsGridFolder(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(path, error) && fs::exists(path / "hdr.adf", error);
}

// The folder's entries; a folder gone since the workspace was opened is a
// clear error, not a file-system exception.
std::vector<fs::path> Entries(const fs::path& folder) {
  std::error_code error;
  std::vector<fs::path> entries;
  // A failed open or step also ends the loop, so only the check after it tells a failure from the
  // end of the folder.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    entries.push_back(it->path());
  if (error) throw Error(errc::kPathNotFound, kErrorSource, "Cannot read the folder " + folder.string() + ": " + error.message());
  // Directory order is unspecified; sorting makes the listing repeatable.
  std::sort(entries.begin(), entries.end());
  return entries;
}

template <class List>
bool Contains(const List& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

std::string DatasetBaseName(const std::string& name, const std::string& extension) {
  // The name must be longer than the extension, so ".shp" alone stays as it is and never becomes
  // empty. "Roads.SHP" with ".shp" gives "Roads".
  if (name.size() > extension.size() && Lower(name.substr(name.size() - extension.size())) == Lower(extension))
    return name.substr(0, name.size() - extension.size());
  return name;
}

bool ShapefileExists(const fs::path& folder, const std::string& base) {
  std::error_code error;
  for (const char* extension : {".shp", ".shx", ".dbf", ".SHP", ".SHX", ".DBF"})
    if (fs::exists(folder / (base + extension), error)) return true;
  return false;
}

std::vector<DatasetName> ListDatasets(const fs::path& folder) {
  std::vector<DatasetName> datasets;
  for (const fs::path& path : Entries(folder)) {
    std::string extension = Lower(path.extension().string());
    std::string stem = path.stem().string();
    // Tested before the extensions, so a GRID folder named like a file, say dem.tif, is listed as
    // a raster under its full name.
    if (IsGridFolder(path)) {
      datasets.push_back({path.filename().string(), DatasetType::Raster});
    } else if (extension == ".shp") {
      datasets.push_back({stem, DatasetType::FeatureClass});
    } else if (extension == ".dbf") {
      std::error_code error;
      // Beside a .shp the .dbf is that shapefile's attribute table, not a dataset of its own.
      if (!fs::exists(folder / (stem + ".shp"), error) && !fs::exists(folder / (stem + ".SHP"), error))
        datasets.push_back({stem, DatasetType::Table});
    } else if (Contains(kRasterExtensions, extension) && fs::is_regular_file(path)) {
      datasets.push_back({path.filename().string(), DatasetType::Raster});
    }
  }
  return datasets;
}

std::size_t DeleteShapefileFiles(const fs::path& folder, const std::string& base) {
  std::size_t removed = 0;
  std::vector<fs::path> doomed;
  for (const fs::path& path : Entries(folder)) {
    std::string name = path.filename().string();
    if (name.size() <= base.size() || name.compare(0, base.size(), base) != 0) continue;
    // The whole rest of the name must match: for "roads", roads.shp.xml goes but roads_old.shp
    // stays. The base name itself is matched with its case.
    if (Contains(kShapefileSidecars, Lower(name.substr(base.size())))) doomed.push_back(path);
  }
  for (const fs::path& path : doomed) {
    std::error_code error;
    // A file already gone gives false without an error and isn't counted. On a real failure the
    // files removed before it stay removed.
    if (fs::remove(path, error)) ++removed;
    else if (error) throw Error(errc::kPermissionDenied, kErrorSource, "Cannot delete " + path.string() + ": " + error.message());
  }
  return removed;
}

fs::path FindRasterPath(const fs::path& folder, const std::string& name) {
  std::error_code error;
  fs::path direct = folder / name;
  if (IsGridFolder(direct) || fs::is_regular_file(direct, error)) return direct;
  for (const char* extension : kRasterExtensions) {
    fs::path candidate = folder / (name + extension);
    if (fs::is_regular_file(candidate, error)) return candidate;
  }
  return {};
}

void DeleteRasterFiles(const fs::path& folder, const std::string& name) {
  fs::path path = FindRasterPath(folder, name);
  if (path.empty()) throw Error(errc::kFileNotFound, kErrorSource, "No raster " + name + " in " + folder.string());
  EnsureGdalRegistered();
  CPLErrorReset();
  if (GDALDriverH driver = GDALIdentifyDriver(path.string().c_str(), nullptr)) {
    // A GRID the driver fails on is no error yet, since its folder is removed below. A file no
    // driver recognises skips this step and is removed directly.
    if (GDALDeleteDataset(driver, path.string().c_str()) != CE_None && !IsGridFolder(path))
      ThrowGdalError("Cannot delete " + path.string());
  }
  std::error_code error;
  fs::remove(fs::path(path.string() + ".aux.xml"), error);
  // The second test catches a folder whose hdr.adf the driver has already deleted, which no longer
  // passes for a GRID.
  if (IsGridFolder(path) || fs::is_directory(path, error)) fs::remove_all(path, error);
  else if (fs::exists(path, error)) fs::remove(path, error);
  // Errors of the removals above are not looked at; whether the path still exists decides.
  if (fs::exists(path, error)) throw Error(errc::kPermissionDenied, kErrorSource, "Cannot delete " + path.string());
}

}  // namespace quaro::host::gdal
