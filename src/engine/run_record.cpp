/*
 * Turns what is known of a run into one JSON text and writes it to a file. RecordInputs looks up
 * the request's layers in the map and reads the state of their files through RecordFile.
 * RunRecordText then builds the JSON from a filled RunRecordData, with a helper for each larger
 * part, and WriteRunRecord puts that text on disk. The ordered JSON type keeps keys in the order
 * they are first assigned, so the order of the statements is the order in the file.
 */
#include "engine/run_record.h"

#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/bas_util.h"
#include "engine/record_file_names.h"
#include "host/layer.h"
#include "host/raster.h"
#include "util/error.h"
#include "util/file_uri.h"

namespace quaro::engine {

namespace {

using Json = nlohmann::ordered_json;

// Cuts the nanoseconds down to milliseconds without rounding: 123,999,999 gives ".123Z". gmtime_r
// fills a local tm, so no static buffer is shared between threads.
std::string IsoUtc(std::time_t seconds, long nanoseconds) {
  std::tm moment{};
  gmtime_r(&seconds, &moment);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", moment.tm_year + 1900, moment.tm_mon + 1,
                moment.tm_mday, moment.tm_hour, moment.tm_min, moment.tm_sec,
                static_cast<int>(nanoseconds / 1'000'000 % 1000));
  return text;
}

Json OptionalNumber(const std::optional<double>& value) { return value ? Json(*value) : Json(nullptr); }

// Gives one JSON entry per option name. If a name comes twice, the later option overwrites the
// value but keeps the place of the first.
Json OptionsJson(const std::vector<RecordOption>& options) {
  Json json = Json::object();
  for (const RecordOption& option : options) {
    Json& value = json[option.name];
    switch (option.kind) {
      case RecordOption::Kind::Flag:
        value = option.given;
        break;
      case RecordOption::Kind::Value:
        // The last value wins when a single-value option was given several times. An option given
        // without a value is null, just like one not given.
        value = option.given && !option.values.empty() ? Json(RecordedValue(option, option.values.back()))
                                                       : Json(nullptr);
        break;
      case RecordOption::Kind::List:
        // Starting from an array makes a list without values come out as [] and not as null.
        value = Json::array();
        for (const std::string& item : option.values) value.push_back(RecordedValue(option, item));
        break;
    }
  }
  return json;
}

Json RequestJson(const RunRequest& request) {
  Json json;
  // The JSON keys don't follow the member names: analysisUnit goes out as analysis_field and
  // lcUnits as grid_units.
  json["analysis_layer"] = request.analysisTheme;
  json["analysis_field"] = request.analysisUnit;
  json["landcover_layer"] = request.lcTheme;
  json["grid_units"] = request.lcUnits;
  json["coefficient"] = CoefficientWord(request.popDensity);
  // The density settings count only when the coefficient is calculated; for a fixed one the key
  // stays, with null. The cut-offs go out as their text, so no number formatting changes them.
  if (request.popDensity == PopDensityOption::Calculate) {
    json["density"] = {{"layer", request.density.layer},
                       {"field", request.density.field},
                       {"high", request.density.high.text},
                       {"low", request.density.low.text}};
  } else {
    json["density"] = nullptr;
  }
  // Set to an array first so that a request without scenarios gives []. RunRecordText later adds
  // to these rows by index, so each scenario must give exactly one entry, in request order.
  json["scenarios"] = Json::array();
  for (const ScenarioRow& row : request.scenarios) {
    json["scenarios"].push_back(
        {{"layer", row.layer}, {"class_name", row.className}, {"class_value", row.classValue}});
  }
  json["output"] = FileNameText(request.outputTheme);
  json["layer_name"] = request.outputThemeName;
  json["cells"] = request.cells == CellRule::Fraction ? "fraction" : "centre";
  return json;
}

Json ClassesJson(const LandClasses& classes) {
  Json json = Json::array();
  for (const LandClass& landClass : classes) {
    json.push_back({{"value", landClass.value},
                    {"name", landClass.name},
                    {"high", OptionalNumber(landClass.high)},
                    {"medium", OptionalNumber(landClass.medium)},
                    {"low", OptionalNumber(landClass.low)}});
  }
  return json;
}

Json InputsJson(const std::vector<RecordedInput>& inputs) {
  Json json = Json::array();
  for (const RecordedInput& input : inputs) {
    Json files = Json::array();
    // A file that was gone keeps its path, with null for size and modification time.
    for (const RecordedFile& file : input.files) {
      files.push_back({{"path", FileNameText(file.path)},
                       {"size", file.size ? Json(*file.size) : Json(nullptr)},
                       {"modified", file.modified.empty() ? Json(nullptr) : Json(file.modified)}});
    }
    json.push_back({{"role", input.role}, {"layer", input.layer}, {"files", std::move(files)}});
  }
  return json;
}

Json StepsJson(const std::vector<StepTime>& host, const std::vector<StepTime>& run) {
  Json json = Json::array();
  // Goes through the host's steps first and the run's second, which makes one list in order of
  // time.
  for (const auto* steps : {&host, &run}) {
    for (const StepTime& step : *steps) json.push_back({{"step", step.step}, {"seconds", step.seconds}});
  }
  return json;
}

}  // namespace

std::string IsoUtc(std::chrono::system_clock::time_point moment) {
  const auto since = moment.time_since_epoch();
  // Rounds down, not towards zero, so the remainder is never negative even before 1970: -0.5 s
  // becomes -1 s and 500 ms.
  const auto seconds = std::chrono::floor<std::chrono::seconds>(since);
  const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds).count();
  return IsoUtc(static_cast<std::time_t>(seconds.count()), static_cast<long>(nanoseconds));
}

// Never fails: a path that can't be made absolute is kept as given, and a failed stat leaves size
// and time empty. The path is normalised as text only, so "/data/a/../b.shp" becomes "/data/b.shp"
// without links being followed.
RecordedFile RecordFile(const std::string& path) {
  RecordedFile file;
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  file.path = error ? path : absolute.lexically_normal().string();
  struct stat status {};
  // stat follows links, so size and time are those of the file a link leads to.
  if (::stat(path.c_str(), &status) == 0) {
    file.size = static_cast<std::uintmax_t>(status.st_size);
    file.modified = IsoUtc(status.st_mtim.tv_sec, status.st_mtim.tv_nsec);
  }
  return file;
}

std::vector<std::string> LayerSourceFiles(const host::LayerPtr& layer) {
  // A feature layer without a feature class ends in the empty result; the raster branch is tried
  // only for layers that aren't feature layers.
  if (host::FeatureLayerPtr features = host::AsFeatureLayer(layer)) {
    if (host::FeatureClassPtr featureClass = features->FeatureClass()) return featureClass->SourceFiles();
  } else if (host::RasterLayerPtr raster = host::AsRasterLayer(layer)) {
    if (host::RasterPtr cells = raster->Raster()) return cells->SourceFiles();
  }
  return {};
}

std::vector<RecordedInput> RecordInputs(const RunRequest& request, const host::IMap& map) {
  std::vector<RecordedInput> inputs;
  // Adds an entry even when the map has no layer of that name; the file list is then empty, and
  // the record still shows what was asked for.
  auto add = [&](const char* role, const std::string& name) {
    RecordedInput input{role, name, {}};
    if (host::LayerPtr layer = FindLayer(name, map)) {
      for (const std::string& path : LayerSourceFiles(layer)) input.files.push_back(RecordFile(path));
    }
    inputs.push_back(std::move(input));
  };
  add("Analysis Layer", request.analysisTheme);
  add("Land Cover Layer", request.lcTheme);
  // The density layer and the impervious grid are listed only when the request uses them, while
  // every scenario row gets its own entry, even if two rows name the same layer.
  if (request.popDensity == PopDensityOption::Calculate) add("Population Density Layer", request.density.layer);
  for (const ScenarioRow& row : request.scenarios) add("Development Scenario", row.layer);
  if (!request.impervious.empty()) add("Impervious Grid", request.impervious);
  return inputs;
}

std::string RunRecordText(const RunRecordData& record) {
  const RunInvocation& invocation = record.invocation;
  Json json;
  json["quaro_version"] = QUARO_VERSION;
  json["host"] = invocation.host;
  json["started"] = IsoUtc(invocation.started);
  json["ended"] = IsoUtc(record.ended);
  json["command_line"] = invocation.commandLine.empty()
                             ? Json(nullptr)
                             : Json(RecordedCommandLine(invocation.commandLine, invocation.options));
  // Exactly one of the two forms is written: the arguments with their shell line, or the reason
  // why there are none.
  if (invocation.rerun) {
    json["rerun"] = RecordedArguments(*invocation.rerun);
    json["rerun_line"] = RerunLine(*invocation.rerun);
  } else {
    json["rerun_absent"] = invocation.rerunAbsent;
  }
  json["options"] = OptionsJson(invocation.options);
  json["request"] = RequestJson(record.request);
  // What became of each scenario row: applied, or skipped and why.
  for (std::size_t i = 0; i < record.request.scenarios.size(); ++i) {
    // scenarioSkips may be shorter than the scenarios; a row beyond its end counts as applied, as
    // does one with an empty reason.
    const bool skipped = i < record.scenarioSkips.size() && !record.scenarioSkips[i].empty();
    Json& row = json["request"]["scenarios"][i];
    row["applied"] = !skipped;
    row["skipped_because"] = skipped ? Json(record.scenarioSkips[i]) : Json(nullptr);
  }
  json["coefficients"] = {{"applied", CoefficientWord(record.request.popDensity)},
                          {"classes", ClassesJson(record.request.classes)}};
  json["inputs"] = InputsJson(record.inputs);
  const UnitFeatureFindings& features = record.counts.features;
  Json counts = {{"units", record.counts.units},
                 {"units_not_complete", record.counts.unitsNotComplete},
                 {"features_without_geometry", features.withoutGeometry},
                 {"features_without_area", features.withoutArea},
                 {"features_without_key", features.withoutKey}};
  // Null when the count was not taken, which keeps that apart from a count of 0.
  counts["units_outside_density_layer"] =
      record.counts.unitsOutsideDensity ? Json(*record.counts.unitsOutsideDensity) : Json(nullptr);
  json["counts"] = std::move(counts);
  // The first of them, as the notices named them.
  json["features_named"] = {{"without_geometry", features.namedWithoutGeometry},
                            {"without_area", features.namedWithoutArea},
                            {"without_key", features.namedWithoutKey}};
  json["steps"] = StepsJson(invocation.steps, record.steps);
  // File names that are not UTF-8 are file: URIs by now; other texts that
  // are not (a layer name taken from such a file name) have U+FFFD for the
  // bytes rather than making the file unreadable.
  return json.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

void WriteRunRecord(const std::string& path, const RunRecordData& record) {
  // The text is built before the file is opened, since opening empties it: an exception while
  // building leaves an earlier record as it was.
  const std::string text = RunRecordText(record);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) throw Error(errc::kPathFileAccess, kErrorSource, "Path/File access error: " + path);
  file.write(text.data(), static_cast<std::streamsize>(text.size()));
  // Buffered bytes may reach the disk only on close, so the stream is tested after it; a test
  // before could miss a full disk.
  file.close();
  if (!file) throw Error(errc::kDiskFull, kErrorSource, "Could not write " + path);
}

}  // namespace quaro::engine
