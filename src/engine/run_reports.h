#pragma once

// The two plain-text reports a run leaves beside its output: the
// parameter report (".prm") and the metadata report (".met"), as lines.

#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "engine/key_texts.h"
#include "engine/report_settings.h"
#include "host/types.h"
#include "params/run_request.h"

namespace quaro::engine {

// One moment in the reports' three forms.
struct RunTimes {
  std::string longForm;  // "Tuesday March 9, 2004 02:05:09 PM"
  std::string dateForm;  // "20040309"
  std::string timeForm;  // "1405"
};

RunTimes FormatRunTimes(const std::tm& moment);

// An output field from position 2 on, labelled by the name the output's
// shapefile stores.
struct ReportField {
  int position = 0;
  std::string label;
};

struct RunReportData {
  // The run's parameters: its names, option, thresholds, classes and
  // scenarios, as the parameter file gives them.
  RunRequest request;
  std::string analysisFieldName;  // the one the run ended with
  // Per scenario row: why the run went on without it; empty (or missing)
  // for one it applied.
  std::vector<std::string> scenarioSkips;
  host::Envelope extent;
  bool geographic = false;
  std::vector<ReportField> fields;
  KeyTexts keyValues;  // the output's unit keys, in table order
};

// Takes the lines of a report one after another.
using LineSink = std::function<void(std::string line)>;

std::vector<std::string> ParameterReportLines(const RunReportData& run, const RunTimes& times);
void MetadataReport(const RunReportData& run, const RunTimes& times, const ReportSettings& settings,
                    const LineSink& add);
std::vector<std::string> MetadataReportLines(const RunReportData& run, const RunTimes& times,
                                             const ReportSettings& settings);

// Writes the lines anew, each closed by CR LF. Raises quaro::Error when
// the file can't be written; lines written before stay.
void WriteReportFile(const std::string& path, const std::vector<std::string>& lines);
// The metadata report written as it is made.
void WriteMetadataReportFile(const std::string& path, const RunReportData& run, const RunTimes& times,
                             const ReportSettings& settings);

}  // namespace quaro::engine
