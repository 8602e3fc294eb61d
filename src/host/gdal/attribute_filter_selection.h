#pragma once

// A selection made by the user's own OGR attribute filter, for hosts that
// take a filter expression from the user (the command line's --where).

#include <cstdint>
#include <string>
#include <vector>

namespace quaro::host::gdal {

// Object ids of the features of "FILE[:LAYER]" that pass the expression.
// Raises quaro::Error with GDAL's message when the file can't be opened or
// the expression is rejected.
std::vector<std::int64_t> SelectByAttributeFilter(const std::string& source, const std::string& where);

}  // namespace quaro::host::gdal
