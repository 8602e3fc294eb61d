#pragma once

// What a run tells about overlaps in its inputs: units that share land
// with other units (each counts all of its own), population-density
// polygons that overlap later ones (the later polygon's density counts),
// and the polygons the host repaired before measuring them.

#include <cstdint>
#include <string>
#include <vector>

namespace quaro::engine {

inline constexpr const char* kOverlappingUnitsTitle = "Overlapping Units";
inline constexpr const char* kOverlappingDensityTitle = "Overlapping Population Density Polygons";
inline constexpr const char* kRepairedPolygonsTitle = "Repaired Polygons";

// The units' count and their first ten keys, one a line, from the keys the
// tabulation names them by (with fragmentKeys, a density run's "unit#digit").
std::string OverlappingUnitsNotice(const std::vector<std::string>& keys, const std::string& analysisLayer,
                                   bool fragmentKeys);

// The polygons' count and the first ten object ids, one a line.
std::string OverlappingDensityNotice(const std::vector<std::int64_t>& features, const std::string& densityLayer);

// The host's repairs of the input polygons, each told once, the first ten
// a line each; empty when nothing was repaired.
std::string RepairedPolygonsNotice(const std::vector<std::string>& repairs);

}  // namespace quaro::engine
