/*
 * Splits the compound option texts and checks the options against one another. Both parsers cut
 * from the right, so a path may itself hold the separators, and give nullopt for malformed text,
 * which ValidateRunOptions turns into a message. The parsers look at the text alone; whether a
 * file exists is not their concern.
 */
#include "run_options.h"

#include "engine/class_table_target.h"
#include "util/number_text.h"

namespace quaro::cli {

std::optional<ScenarioOption> ParseScenario(const std::string& text) {
  // "a=b.shp=21" gives the source "a=b.shp" and the class "21"; "=21" and "a.shp=" are malformed.
  const auto equals = text.rfind('=');
  if (equals == std::string::npos || equals == 0 || equals + 1 == text.size()) return std::nullopt;
  return ScenarioOption{text.substr(0, equals), text.substr(equals + 1)};
}

std::optional<JoinOption> ParseJoin(const std::string& text) {
  const auto equals = text.rfind('=');
  if (equals == std::string::npos || equals + 1 == text.size()) return std::nullopt;
  const std::string left = text.substr(0, equals);
  // The last colon before the "=" ends the table's path, so a drive letter survives:
  // "C:\t.csv:ID=UNIT" gives "C:\t.csv", "ID" and "UNIT".
  const auto colon = left.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == left.size()) return std::nullopt;
  return JoinOption{left.substr(0, colon), left.substr(colon + 1), text.substr(equals + 1)};
}

std::string ValidateRunOptions(const RunOptions& options) {
  const bool calculate = options.coefficient == "Calculate";
  if (calculate) {
    if (options.density.empty()) return "--coefficient Calculate needs --density";
    if (options.densityField.empty()) return "--coefficient Calculate needs --density-field";
    if (options.high.empty() || !HoldsNumber(options.high)) return "--high needs a number with --coefficient Calculate";
    if (options.low.empty() || !HoldsNumber(options.low)) return "--low needs a number with --coefficient Calculate";
  } else if (!options.density.empty() || !options.densityField.empty() || !options.high.empty() ||
             !options.low.empty()) {
    // Refused, not ignored, so that nobody takes a density option to have had an effect.
    return "--density, --density-field, --high and --low go with --coefficient Calculate only";
  }
  for (const std::string& scenario : options.scenarios) {
    if (!ParseScenario(scenario)) return "--scenario takes FILE[:LAYER]=CLASSNAME, not '" + scenario + "'";
  }
  if (!options.join.empty() && !ParseJoin(options.join)) {
    return "--join takes TABLE:KEY=FIELD, not '" + options.join + "'";
  }
  if (!options.classTable.empty() && !engine::IsClassTableForm(options.classTable)) {
    return "--class-table must name a file ending in .csv or a GeoPackage table as PATH.gpkg:TABLE";
  }
  const auto endsWith = [&](const char* end) {
    const std::string tail(end);
    // The strict comparison asks for at least one character before the ending: ".shp" is refused
    // and "a.shp" accepted. Case counts, so "a.SHP" is refused.
    return options.out.size() > tail.size() && options.out.compare(options.out.size() - tail.size(), tail.size(), tail) == 0;
  };
  if (!endsWith(".shp") && !endsWith(".gpkg")) {
    return "--out must name a shapefile ending in .shp or a GeoPackage ending in .gpkg";
  }
  return {};
}

}  // namespace quaro::cli
