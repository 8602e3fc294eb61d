#pragma once

// Names compared as file systems and field names of a shapefile or a
// GeoPackage compare them: ASCII letters in either case, bytes otherwise.

#include <algorithm>
#include <cctype>
#include <string_view>

namespace quaro {

inline bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

}  // namespace quaro
