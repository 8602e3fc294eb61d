/*
 * Builds the parameter file's text in memory and then writes it out in one go. ParamFileText
 * decides which lines appear and in what order, and LineWriter puts each one together, encoding
 * its values and refusing line breaks. WriteParamsToFile checks the folder, has the text built and
 * only then opens the file. What is written must agree with clsReadParams and ReadRunRequest,
 * which take values by key and by place in the line.
 */
#include "params/write_params.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "errors/trap.h"
#include "params/param_file_format.h"
#include "ui/prompts.h"
#include "util/error.h"
#include "util/number_text.h"

namespace quaro {
namespace {

constexpr const char* kModule = "basISModelUtil";

// One line: the key, then each value after a "#", encoded so that a "#"
// inside a value stays inside it.
class LineWriter {
 public:
  // Appends to the caller's string by reference, so the string must outlive the writer.
  explicit LineWriter(std::string& text) : text_(text) {}

  template <class... Values>
  void Line(const char* key, const Values&... values) {
    text_ += key;
    text_ += param_file::kSeparator;
    // Values are added from left to right, in argument order. Line itself writes the "#" after the
    // key, so the first value must not add another: "DS" with "1", "Roads" and "a#b" becomes
    // "DS#1#Roads#a%23b".
    bool first = true;
    ((Field(key, values, first)), ...);
    text_ += param_file::kLineEnd;
  }

 private:
  // A line break inside a value would end its line early and let the rest
  // be read as lines of its own (another output path, another class).
  void Field(const char* key, const std::string& value, bool& first) {
    if (value.find_first_of("\r\n") != std::string::npos) {
      throw Error(errc::kInvalidProcedureCall, kErrorSource,
                  std::string("The value for ") + key + " holds a line break and cannot be written");
    }
    if (!first) text_ += param_file::kSeparator;
    text_ += param_file::EncodeValue(value);
    first = false;
  }

  std::string& text_;
};

std::string MissingFolderMessage(const std::string& folder) {
  return "Working directory (" + folder + ") defined in ArcView project does not exist.";
}

}  // namespace

std::string ParamFileText(const AnalysisParameters& p) {
  std::string text;
  LineWriter out(text);
  // The empty value still leaves "VIEW#", which the reader splits into two fields; a bare key
  // would be refused there.
  out.Line(param_file::kView, std::string());  // no view name is ever filled in
  out.Line(param_file::kLcTheme, p.lcTheme);
  out.Line(param_file::kLcUnits, p.lcUnits);
  out.Line(param_file::kAnalysisTheme, p.analysisTheme);
  out.Line(param_file::kAnalysisUnit, p.analysisUnit);
  out.Line(param_file::kPopDensity, FormatInteger(static_cast<std::int16_t>(p.popDensity)));
  // The reader requires the high and low lines exactly when the option is Calculate, so this
  // condition must match the one in ReadRunRequest.
  if (p.popDensity == PopDensityOption::Calculate) {
    out.Line(param_file::kPopDensityTheme, p.density.layer);
    out.Line(param_file::kPopDensityField, p.density.field);
    out.Line(param_file::kPopDensityHigh, p.density.high);
    out.Line(param_file::kPopDensityMed, p.density.med0, p.density.med1);
    out.Line(param_file::kPopDensityLow, p.density.low);
  }
  out.Line(param_file::kOutTheme, p.outputTheme);
  out.Line(param_file::kOutThemeName, p.outputThemeName);
  if (p.cells == CellRule::Fraction) out.Line(param_file::kCells, std::string(param_file::kFraction));
  for (const ScenarioRow& row : p.scenarios) {
    // ReadScenario expects exactly layer, class name and class value after the row number, in this
    // order.
    out.Line(param_file::kScenario, FormatInteger(row.rowNumber), row.layer, row.className,
             FormatInteger(row.classValue));
  }
  // From here on an option that is off gets no line at all; the reader takes the absence as off or
  // empty.
  if (!p.classTable.empty()) out.Line(param_file::kClassTable, p.classTable);
  if (p.noDataArea) out.Line(param_file::kNoDataArea, std::string(param_file::kOptionOn));
  if (p.isRange) out.Line(param_file::kIsRange, std::string(param_file::kOptionOn));
  if (!p.impervious.empty()) out.Line(param_file::kImpervious, p.impervious);
  for (const ClassCoefficients& lc : p.classes) {
    // The reader assigns coefficients by place, so high, medium and low must keep this order.
    out.Line(param_file::kLandClass, FormatInteger(lc.ID), lc.LCName, FormatSingle(lc.LCHigh), FormatSingle(lc.LCMed),
             FormatSingle(lc.LCLow));
  }
  return text;
}

bool WriteParamsToFile(const std::string& folder, const std::string& fileName, const AnalysisParameters& parameters,
                       ui::Prompts& prompts) {
  return Reporting({"WriteParamsToFile", kModule}, false, [&] {
    std::error_code ignored;
    // The folder is used as given. ReadParameters adds "temp" to its path itself, so a caller here
    // has to pass the folder with "temp" already in it for the reader to find the file.
    if (!std::filesystem::is_directory(folder, ignored)) {
      prompts.Message(MissingFolderMessage(folder), ui::MessageStyle{ui::Buttons::Ok, ui::Icon::None}, "");
      return false;
    }
    // Built before the file is opened, because opening empties it: a value refused for its line
    // break leaves an earlier file untouched.
    const std::string text = ParamFileText(parameters);
    // Binary, since the text already holds CR LF; text mode on Windows would turn each into CR CR
    // LF.
    std::ofstream file(std::filesystem::path(folder) / fileName, std::ios::binary | std::ios::trunc);
    if (!file) throw Error(errc::kPathFileAccess, kErrorSource, "Path/File access error");
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    file.close();  // a full disk shows only when the buffer goes out
    // A failed write leaves its mark on the stream, so this one test covers both the write and the
    // close.
    if (!file) throw Error(errc::kPathFileAccess, kErrorSource, "Path/File access error");
    return true;
  });
}

}  // namespace quaro
