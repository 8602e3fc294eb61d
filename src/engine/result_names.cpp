/*
 * Derives the names a result uses from the output's file name and, for a GeoPackage, the layer's
 * name. IsGeoPackageName makes the main choice: a shapefile is reduced to its stem, while a
 * GeoPackage keeps its extension and gains the layer. ResultFileNames lists what a new result
 * replaces, and WrittenFileNames takes from that list what a run doesn't write itself. The
 * functions work on the text of names and touch no file.
 */
#include "engine/result_names.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "util/same_text.h"

namespace quaro::engine {

namespace fs = std::filesystem;

namespace {

// Suffixes put straight after the stem. WrittenFileNames only removes names that came from this
// list, so a suffix in kMadeByOthers has to stand here too.
constexpr const char* kShapefileParts[] = {".shp", ".shx", ".dbf", ".prj", ".cpg", ".qix", ".sbn", ".sbx", ".shp.aux.xml"};
// What other programs make for a shapefile: indexes, GDAL's side file.
constexpr const char* kMadeByOthers[] = {".qix", ".sbn", ".sbx", ".shp.aux.xml"};
constexpr const char* kReportFiles[] = {".prm", ".met", ".lyr", ".qml", ".run.json"};

// The first characters GDAL's GeoPackage driver refuses in a new layer's name.
constexpr const char* kRefusedFirst = "`~!@#$%^&*()+-={}|[]\\:\";'<>?,./";

// Drops the folder and the last extension only: "out/roads.v2.shp" gives "roads.v2".
std::string ShapefileStem(const std::string& shpName) { return fs::path(shpName).stem().string(); }

}  // namespace

std::string ShapefileFileName(const std::string& shpName) { return ShapefileStem(shpName) + ".shp"; }

bool IsGeoPackageName(const std::string& fileName) {
  std::string extension = fs::path(fileName).extension().string();
  // tolower is undefined for negative values, which a plain char can hold for bytes above 127;
  // hence the unsigned char.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".gpkg";
}

std::optional<std::string> GeoPackageTableNameProblem(const std::string& name) {
  // The longer prefixes are tried first, so "gpkg_sheds" is reported with "gpkg_" and not with the
  // shorter "gpkg" below.
  for (const std::string kept : {"gpkg_", "rtree_", "sqlite_"}) {
    if (name.size() >= kept.size() && SameTextIgnoringCase(std::string_view(name).substr(0, kept.size()), kept))
      return "begins with " + kept + ", which a GeoPackage keeps for its own tables";
  }
  if (name.rfind("gpkg", 0) == 0) return "begins with gpkg, which a GeoPackage keeps for its own tables";
  if (SameTextIgnoringCase(name, "layer_styles")) return "is the GeoPackage's table of styles";
  // front() needs a character, so the empty test comes first; an empty name is not reported as a
  // problem.
  if (!name.empty() && std::strchr(kRefusedFirst, name.front())) {
    return std::string("begins with '") + name.front() +
           "', which the name of a GeoPackage's layer or table can't begin with";
  }
  return std::nullopt;
}

std::string ReportStem(const std::string& outputFileName, const std::string& layerName) {
  // Since ".gpkg" stays in the stem, the reports of results.gpkg don't meet those of a results.shp
  // in the same folder, whose stem is "results".
  if (IsGeoPackageName(outputFileName)) return fs::path(outputFileName).filename().string() + "." + layerName;
  return ShapefileStem(outputFileName);
}

std::string ReportStemOfData(const std::vector<std::string>& sourceFiles, const std::string& datasetName,
                             const std::string& layerName) {
  // The whole list is searched for a GeoPackage before any shapefile is considered, so the order
  // of the files doesn't decide between the two.
  for (const std::string& file : sourceFiles) {
    if (IsGeoPackageName(file)) return ReportStem(file, datasetName);
  }
  for (const std::string& file : sourceFiles) {
    std::string extension = fs::path(file).extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Only the ".shp" part gives the stem: "roads.shp.aux.xml" would give "roads.shp".
    if (extension == ".shp") return ShapefileStem(file);
  }
  return layerName;
}

std::vector<std::string> ResultFileNames(const std::string& outputFileName, const std::string& layerName) {
  std::vector<std::string> names;
  // For a GeoPackage only the report files are listed. The package itself is left out, and as it
  // can hold other layers, it must not be taken for a file that a new result replaces.
  if (!IsGeoPackageName(outputFileName)) {
    const std::string stem = ShapefileStem(outputFileName);
    for (const char* part : kShapefileParts) names.push_back(stem + part);
  }
  const std::string stem = ReportStem(outputFileName, layerName);
  for (const char* file : kReportFiles) {
    // The two lists share no suffix as they stand; the test keeps a name single if one is added to
    // both.
    if (std::find(names.begin(), names.end(), stem + file) == names.end()) names.push_back(stem + file);
  }
  return names;
}

std::vector<std::string> WrittenFileNames(const std::string& outputFileName, const std::string& layerName) {
  std::vector<std::string> names = ResultFileNames(outputFileName, layerName);
  if (IsGeoPackageName(outputFileName)) return names;
  const std::string stem = ShapefileStem(outputFileName);
  std::erase_if(names, [&](const std::string& name) {
    for (const char* part : kMadeByOthers)
      if (name == stem + part) return true;
    return false;
  });
  return names;
}

std::string StagingFolderName(const std::string& outputFileName) {
  // "roads" and "roads.shp" both become "roads.shp" and so share a folder. The layer's name isn't
  // part of the key, so runs for two layers of one GeoPackage share theirs as well.
  return HiddenName(IsGeoPackageName(outputFileName) ? fs::path(outputFileName).filename().string()
                                                      : ShapefileFileName(outputFileName));
}

std::string KeyDigits(std::string_view key) {
  // The starting value and the multiplier are those of 64-bit FNV-1a, and the product is meant to
  // wrap at 64 bits. RunFolder::Claim names its folder by these digits, so with other constants
  // two builds would no longer meet at the same lock.
  std::uint64_t hash = 14695981039346656037ULL;
  // Read as unsigned char, a byte above 127 hashes the same whether or not char is signed.
  for (unsigned char c : key) {
    hash ^= c;
    hash *= 1099511628211ULL;
  }
  // Sixteen digits and the closing zero; "%016llx" pads small values, which keeps the length
  // fixed.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

std::string HiddenName(std::string_view key) { return ".quaro-" + KeyDigits(key); }

}  // namespace quaro::engine
