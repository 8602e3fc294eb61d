#pragma once

// GDAL configuration options given on a command line (--config KEY VALUE,
// as GDAL's own tools take them), set before anything is opened.

#include <string>
#include <utility>
#include <vector>

namespace quaro::host::gdal {

using ConfigOptions = std::vector<std::pair<std::string, std::string>>;

// Sets each option for the whole process, in order (a later one of the same
// key wins).
void SetConfigOptions(const ConfigOptions& options);

}  // namespace quaro::host::gdal
