#pragma once

// The files a run's result is made of and how each is named: the result's
// own files, and the reports, layer file, style and run record beside it,
// named after the output (a shapefile's name; a GeoPackage's name and the
// layer's), so that two outputs in one folder never share one.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quaro::engine {

// The shapefile's own file: its base name and ".shp".
std::string ShapefileFileName(const std::string& shpName);

// True for an output file name ending in ".gpkg" (any case): the result
// is a layer of that GeoPackage, named as the layer.
bool IsGeoPackageName(const std::string& fileName);

// Why a GeoPackage can't take a layer or table of this name ("begins with
// gpkg_, which a GeoPackage keeps for its own tables"; "begins with '#',
// ..."), or nothing.
std::optional<std::string> GeoPackageTableNameProblem(const std::string& name);

// What the reports, layer file, style and run record of a result are
// named after: a shapefile's base name ("roads" for roads.shp, whatever
// the layer's name), or the GeoPackage's name, "." and the layer's
// ("results.gpkg.sheds").
std::string ReportStem(const std::string& outputFileName, const std::string& layerName);

// The report stem of data read from those files (a shapefile's parts, or
// a GeoPackage, whose layer is datasetName); for data of no such file, the
// map layer's name.
std::string ReportStemOfData(const std::vector<std::string>& sourceFiles, const std::string& datasetName,
                             const std::string& layerName);

// The files a result of that output and layer name consists of, and that a
// new result replaces: a shapefile's parts (the indexes and side files
// other programs make for it included) and the files named after the
// report stem.
std::vector<std::string> ResultFileNames(const std::string& outputFileName, const std::string& layerName);
// Those of them that a run writes (the others it only removes).
std::vector<std::string> WrittenFileNames(const std::string& outputFileName, const std::string& layerName);

// 16 hex digits of a key's FNV-1a hash: the same in every process and
// every build.
std::string KeyDigits(std::string_view key);
// A hidden name of a fixed length for that key: ".quaro-" and its digits.
std::string HiddenName(std::string_view key);

// The hidden folder in which a run stages its result beside the output:
// short and of a fixed length, so that it is never the name too long for
// the file system, and the same for every run of that output.
std::string StagingFolderName(const std::string& outputFileName);

}  // namespace quaro::engine
