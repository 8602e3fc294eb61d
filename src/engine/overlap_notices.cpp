/*
 * Builds the texts that tell of overlapping units, overlapping density polygons and repaired
 * polygons. The three functions work alike: they gather the names to show, choose singular or
 * plural wording from the count, and let NamedLines append the list. The count in the sentence
 * covers all the names while the list stops at kNamed. Nothing is shown here; the text goes back
 * to the caller.
 */
#include "engine/overlap_notices.h"

#include <unordered_set>

#include "engine/cls_population_density.h"

namespace quaro::engine {
namespace {

constexpr std::size_t kNamed = 10;

// Each name starts with its own "\r", so the result can follow a colon directly. Twelve names give
// ten lines and "and 2 more"; exactly ten give no such last line.
std::string NamedLines(const std::vector<std::string>& names) {
  std::string lines;
  for (std::size_t i = 0; i < names.size() && i < kNamed; ++i) lines += "\r  " + names[i];
  if (names.size() > kNamed) lines += "\r  and " + std::to_string(names.size() - kNamed) + " more";
  return lines;
}

}  // namespace

std::string OverlappingUnitsNotice(const std::vector<std::string>& keys, const std::string& analysisLayer,
                                   bool fragmentKeys) {
  std::vector<std::string> units;
  std::unordered_set<std::string> seen;
  for (const std::string& key : keys) {
    std::string unit = fragmentKeys ? UnitKeyOfFragment(key) : key;
    // Several fragments can reduce to one unit key, so the set keeps this a count of units, and
    // the vector keeps the order of first appearance. The insert copies the key before it is
    // moved.
    if (seen.insert(unit).second) units.push_back(std::move(unit));
  }
  const bool one = units.size() == 1;
  return std::to_string(units.size()) + (one ? " unit" : " units") + " of the Analysis Layer (" + analysisLayer +
         (one ? ") overlaps" : ") overlap") +
         " other units; each unit counts all the land inside it, also where another unit covers it:" +
         NamedLines(units);
}

std::string OverlappingDensityNotice(const std::vector<std::int64_t>& features, const std::string& densityLayer) {
  std::vector<std::string> names;
  // The ids aren't compared with one another, so a feature has to come once to be counted once.
  for (std::int64_t feature : features) names.push_back("feature " + std::to_string(feature));
  const bool one = features.size() == 1;
  return std::to_string(features.size()) + (one ? " polygon" : " polygons") + " of the Population Density Layer (" +
         densityLayer + (one ? ") overlaps" : ") overlap") +
         " later polygons; where they overlap, the land counts once, with the later polygon's density:" +
         NamedLines(names);
}

std::string RepairedPolygonsNotice(const std::vector<std::string>& repairs) {
  // The zone conversion and the dissolve read the same polygon: one line each.
  std::vector<std::string> once;
  std::unordered_set<std::string> seen;
  for (const std::string& repair : repairs)
    if (seen.insert(repair).second) once.push_back(repair);
  if (once.empty()) return {};
  const bool one = once.size() == 1;
  return std::to_string(once.size()) + (one ? " polygon was" : " polygons were") +
         " not valid; each was measured and written as repaired:" + NamedLines(once);
}

}  // namespace quaro::engine
