#pragma once

// The options of `quaro run` and their cross-checks, apart from the
// command that carries them out.

#include <optional>
#include <string>
#include <vector>

namespace quaro::cli {

struct ScenarioOption {
  std::string source;     // FILE[:LAYER]
  std::string className;  // a class name of the set, or a class value
};

struct JoinOption {
  std::string table;     // file of the table
  std::string tableKey;  // its key field
  std::string layerKey;  // the analysis layer's field it matches
};

struct RunOptions {
  std::string analysis;
  std::string field;
  std::string landcover;
  std::string units;
  std::string set;
  std::string coefficient;
  std::string cells = "centre";  // or "fraction"
  std::string density;
  std::string densityField;
  std::string high;
  std::string low;
  std::vector<std::string> scenarios;  // FILE[:LAYER]=CLASSNAME, as given
  std::string where;
  std::string join;  // TABLE:KEY=FIELD, as given
  std::string out;
  std::string layerName;
  bool yes = false;
  bool quiet = false;
  bool timings = false;
  bool keepTemp = false;
  std::string classTable;  // PATH.csv or PATH.gpkg:TABLE
  bool noDataArea = false;
  bool isRange = false;
  std::string impervious;  // an impervious-surface grid to measure; empty: none
  int threads = 0;  // 0: one per CPU this process may use
};

// "FILE[:LAYER]=CLASSNAME" split at its last "="; nullopt when malformed.
std::optional<ScenarioOption> ParseScenario(const std::string& text);
// "TABLE:KEY=FIELD"; nullopt when malformed.
std::optional<JoinOption> ParseJoin(const std::string& text);

// The first rule the options break, as a message naming the option; empty
// when they are consistent.
std::string ValidateRunOptions(const RunOptions& options);

}  // namespace quaro::cli
