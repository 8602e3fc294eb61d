#pragma once

// A .prj beside a dataset that GDAL could not read. GDAL takes such a file
// (truncated, binary, empty) for "no coordinate system" without a word,
// and a run would then go on with its layers' systems unchecked.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quaro::host::gdal {

// Raises quaro::Error (a damaged file) naming the .prj and what is wrong
// with it. Call it when the dataset came with no coordinate system.
[[noreturn]] void RefuseProjectionFile(const std::filesystem::path& prj);

// The .prj of a shapefile (base: its path without the extension) as GDAL
// looks for it, lower-case extension first.
std::optional<std::filesystem::path> ShapefileProjectionFile(const std::filesystem::path& base);

// The .prj among a dataset's files, if any.
std::optional<std::filesystem::path> ProjectionFileAmong(const std::vector<std::string>& files);

}  // namespace quaro::host::gdal
