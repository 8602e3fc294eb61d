/*
 * Loads the parameter file into three ordered dictionaries of decoded text: class lines, scenario
 * lines and the simple values. ReadParameters empties the object, finds the file and passes it to
 * ReadLines, which gives each line to AddLine to be split and sorted by its key. The named
 * properties look their text up through SimpleValue, while Request passes all three dictionaries
 * to ReadRunRequest for typed values. Before a read, or when the file is missing, the object reads
 * as empty.
 */
#include "params/read_params.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "errors/trap.h"
#include "params/param_file_format.h"
#include "params/read_run_request.h"
#include "ui/prompts.h"
#include "util/error.h"

namespace quaro {
namespace {

constexpr const char* kModule = "clsReadParams";

// The key and the decoded values: a "#" that belongs to a value was
// written encoded, so every "#" left in the line is a separator.
std::vector<std::string> SplitFields(const std::string& line) {
  // "DS#1#Roads#a%23b" gives "DS", "1", "Roads" and "a#b". An ending "#" gives an empty last
  // field, so "VIEW#" still counts as a key with a value.
  std::vector<std::string> fields;
  std::string::size_type start = 0;
  for (;;) {
    std::string::size_type hash = line.find(param_file::kSeparator, start);
    if (hash == std::string::npos) break;
    fields.push_back(line.substr(start, hash - start));
    start = hash + 1;
  }
  fields.push_back(line.substr(start));
  // Decoding has to wait until the line is split, or a decoded "#" would be taken for a separator.
  // The key in field 0 was written unencoded and is left alone.
  for (std::size_t i = 1; i < fields.size(); ++i) fields[i] = param_file::DecodeValue(fields[i]);
  return fields;
}

std::string MissingFileMessage(const std::string& fileName, const std::string& pathName) {
  // The folder is named the way the file is looked for, so the user can find it.
  const std::string folder = (std::filesystem::path(pathName) / param_file::kTempFolder).string();
  return "A '" + fileName + "' does not exist in " + folder + ". " + "\r" +
         " This file is required to perform an QUARO analysis.";
}

}  // namespace

// Flushing here gives the dictionary pointers a target before any property is read. The prompts
// object is kept by pointer, so it must outlive the reader.
clsReadParams::clsReadParams(ui::Prompts& prompts) : prompts_(&prompts) { FlushParameters(); }

std::string clsReadParams::SimpleValue(const std::string& key) const {
  return simpleValues_->Exists(key) ? simpleValues_->Item(key) : std::string();
}

std::string clsReadParams::AnalysisTheme() const { return SimpleValue(param_file::kAnalysisTheme); }
std::string clsReadParams::AnalysisFieldName() const { return SimpleValue(param_file::kAnalysisUnit); }
std::string clsReadParams::lcTheme() const { return SimpleValue(param_file::kLcTheme); }
std::string clsReadParams::LCUnits() const { return SimpleValue(param_file::kLcUnits); }
std::string clsReadParams::PopulationDensity() const { return SimpleValue(param_file::kPopDensity); }
std::string clsReadParams::PopDensityTheme() const { return SimpleValue(param_file::kPopDensityTheme); }
std::string clsReadParams::PopDensityFldName() const { return SimpleValue(param_file::kPopDensityField); }
std::string clsReadParams::PopDensityHigh() const { return SimpleValue(param_file::kPopDensityHigh); }
std::string clsReadParams::PopDensityLow() const { return SimpleValue(param_file::kPopDensityLow); }
std::string clsReadParams::OutThemeName() const { return SimpleValue(param_file::kOutThemeName); }

void clsReadParams::FlushParameters() {
  // Fresh empty dictionaries rather than none: a late property read then
  // yields empty texts instead of touching a released object. Holders of
  // the old dictionaries keep theirs.
  simpleValues_ = std::make_shared<SimpleDictionary>();
  landClasses_ = std::make_shared<ParamDictionary>();
  devScenarios_ = std::make_shared<ParamDictionary>();
  fileRead_ = false;
}

void clsReadParams::ReadParameters(const std::string& PathName, const std::string& FileName) {
  Reporting({"ReadParameters", kModule}, [&] {
    // Emptied before the file is looked for, so a missing file can't leave the values of an
    // earlier run behind.
    FlushParameters();
    const std::filesystem::path path = std::filesystem::path(PathName) / param_file::kTempFolder / FileName;
    // With an error code the check doesn't throw; a path that can't be examined gets the same
    // message as a missing file.
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(path, ignored)) {
      prompts_->Message(MissingFileMessage(FileName, PathName), ui::MessageStyle{ui::Buttons::Ok, ui::Icon::Critical},
                        "Missing: Model_Params File");
      return;
    }
    // An existing file with no lines counts as read too: Request then refuses it for its missing
    // POPDENSITY line instead of returning a default request.
    fileRead_ = true;
    ReadLines(path.string());
  });
}

RunRequest clsReadParams::Request() const {
  // Without this test the empty dictionaries would reach ReadRunRequest, which raises an error
  // when there is no POPDENSITY line.
  if (!fileRead_) return RunRequest{};
  return ReadRunRequest(*simpleValues_, *landClasses_, *devScenarios_);
}

void clsReadParams::ReadLines(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw Error(errc::kPathFileAccess, kErrorSource, "Path/File access error");
  std::string line;
  while (std::getline(file, line)) {
    // The writer ends lines with CR LF and getline removes just the LF. A CR left here would
    // become part of the line's last value.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    AddLine(line);
  }
  // The loop ends both at the end of the file and on a failed read; bad() tells the second from
  // the first.
  if (file.bad()) throw Error(errc::kPathFileAccess, kErrorSource, "Path/File access error");
}

void clsReadParams::AddLine(const std::string& line) {
  const std::vector<std::string> fields = SplitFields(line);
  // A blank line or one without "#" splits into a single field and is refused here, which also
  // makes fields[1] valid below.
  if (fields.size() < 2) throw Error(errc::kSubscriptOutOfRange, kErrorSource, "Subscript out of range");
  const std::string& key = fields[0];
  if (key == param_file::kLandClass) {
    landClasses_->Add(fields[1], ParamCol(fields));
  } else if (key == param_file::kScenario) {
    devScenarios_->Add(fields[1], ParamCol(fields));
  } else {
    // A simple key keeps its first value only: "POPDENSITYMED#10#20" is stored as "10".
    simpleValues_->Add(key, fields[1]);
  }
}

ParamFields clsReadParams::ParamCol(const std::vector<std::string>& fields) const {
  return Reporting({"ParamCol", kModule}, ParamFields{}, [&] {
    ParamFields rest;
    // Skips the key and the value that serves as dictionary key. A line with just those two gives
    // an empty list.
    if (fields.size() > 2) rest.assign(fields.begin() + 2, fields.end());
    return rest;
  });
}

}  // namespace quaro
