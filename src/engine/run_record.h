#pragma once

// The run record: a JSON file beside the reports that tells what a run
// read, with which choices and coefficients, what it counted and how long
// each step took, and the arguments of `quaro run` that reproduce it.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/step_times.h"
#include "engine/unit_feature_check.h"
#include "host/map.h"
#include "params/run_request.h"

namespace quaro::engine {

// The record's file beside the reports: "<layer name>.run.json".
inline constexpr const char* kRunRecordSuffix = ".run.json";

// An option of the command line (or its desktop equivalent) as the host
// parsed it: a flag, a single value, or a repeatable one. Not given and
// without values: null, the default applies.
struct RecordOption {
  enum class Kind { Flag, Value, List };
  std::string name;  // "--analysis"
  Kind kind = Kind::Value;
  bool given = false;
  std::vector<std::string> values;
};

// What only the host knows of a run.
struct RunInvocation {
  std::string host;                      // "quaro run", "quaro-desktop"
  std::vector<std::string> commandLine;  // argv as given; empty when there was none
  // The arguments after the program's name that reproduce the result;
  // nullopt with the reason in rerunAbsent when there are none.
  std::optional<std::vector<std::string>> rerun;
  std::string rerunAbsent;
  std::vector<RecordOption> options;
  std::vector<StepTime> steps;  // the host's own, before the run's
  std::chrono::system_clock::time_point started{};
};

// One file read by the run, as it was when the run ended.
struct RecordedFile {
  std::string path;
  std::optional<std::uintmax_t> size;  // none when the file is gone
  std::string modified;                 // ISO 8601 UTC, empty when gone
};

struct RecordedInput {
  std::string role;  // "Analysis Layer"
  std::string layer;
  std::vector<RecordedFile> files;
};

struct RunCounts {
  std::int64_t units = 0;
  std::int64_t unitsNotComplete = 0;
  // The analysis layer's features that took no part, and the first ones.
  UnitFeatureFindings features;
  std::optional<std::int64_t> unitsOutsideDensity;  // density runs only
};

struct RunRecordData {
  RunInvocation invocation;
  RunRequest request;
  std::vector<RecordedInput> inputs;
  RunCounts counts;
  // Per scenario row: why the run went on without it; empty (or missing)
  // for one it applied.
  std::vector<std::string> scenarioSkips;
  std::vector<StepTime> steps;  // the run's, after the host's
  std::chrono::system_clock::time_point ended{};
};

// "2026-12-18T17:20:05.123Z".
std::string IsoUtc(std::chrono::system_clock::time_point moment);

// The file's size and modification time, read now.
RecordedFile RecordFile(const std::string& path);

// Every file a layer's data is read from; empty for data in memory.
std::vector<std::string> LayerSourceFiles(const host::LayerPtr& layer);

// The inputs of the request found in the map, with every file each is
// read from (all the parts of a shapefile, a joined table's file).
std::vector<RecordedInput> RecordInputs(const RunRequest& request, const host::IMap& map);

// The record as JSON text (UTF-8 passes through; control characters and
// bytes that are not UTF-8 never make it invalid: a file name that is not
// UTF-8 is a file: URI). With the rerun words comes "rerun_line", the same
// words as a shell reads them back byte for byte.
std::string RunRecordText(const RunRecordData& record);

// Writes the record anew. Raises quaro::Error when it can't be written.
void WriteRunRecord(const std::string& path, const RunRecordData& record);

}  // namespace quaro::engine
