/*
 * Works out field names that fit a dBASE table: one function predicts the name stored for a long
 * one, the other finds a name not yet taken.
 */
#include "host/gdal/shapefile_field_names.h"

#include <algorithm>
#include <cctype>

#include "util/same_text.h"

namespace quaro::host::gdal {

std::string ShapefileFieldName(const std::string& name, const std::vector<std::string>& earlierNames) {
  if (name.size() <= kShapefileFieldNameLength) return name;
  std::string stem = name.substr(0, kShapefileFieldNameLength);
  // Earlier names under 10 characters can't match the stem. "population_a" after "population"
  // finds one and becomes "populati_1".
  auto sharing = std::count_if(earlierNames.begin(), earlierNames.end(), [&](const std::string& earlier) {
    return earlier.compare(0, kShapefileFieldNameLength, stem) == 0;
  });
  return name.substr(0, 8) + "_" + std::to_string(sharing);
}

std::string ClashFreeFieldName(const std::string& name, const std::vector<std::string>& takenNames) {
  auto taken = [&](const std::string& candidate) {
    return std::any_of(takenNames.begin(), takenNames.end(),
                       [&](const std::string& other) { return SameTextIgnoringCase(other, candidate); });
  };
  if (!taken(name)) return name;
  for (int k = 1;; ++k) {
    std::string suffix = "_" + std::to_string(k);
    std::string base = name;
    // Shortens the base just enough: "_1" leaves 8 characters, "_10" leaves 7.
    if (base.size() + suffix.size() > kShapefileFieldNameLength)
      base = base.substr(0, std::min(base.size(), kShapefileFieldNameLength - suffix.size()));
    if (!taken(base + suffix)) return base + suffix;
  }
}

}  // namespace quaro::host::gdal
