#pragma once

// Writes the analysis parameter file through which the analysis dialog (or
// the command line) hands a run to the run driver. The caller gathers its
// choices into AnalysisParameters; the writer knows the file's lines.

#include <cstdint>
#include <string>
#include <vector>

namespace quaro::ui {
class Prompts;
}

namespace quaro {

// Which coefficient applies, by the position of the dialog's option.
enum class PopDensityOption : std::int16_t { High = 0, Medium = 1, Low = 2, Calculate = 3 };

// The population-density dialog's choices; thresholds stay as typed.
struct PopDensitySettings {
  std::string layer;
  std::string field;
  std::string high;
  std::string med0;
  std::string med1;
  std::string low;
};

// A checked development-scenario row.
struct ScenarioRow {
  std::int16_t rowNumber = 0;  // 1-based among all rows, checked or not
  std::string layer;
  std::string className;
  std::int32_t classValue = 0;
};

// A land-cover class of the chosen coefficient set (percent impervious).
struct ClassCoefficients {
  std::int32_t ID = 0;
  std::string LCName;
  float LCHigh = 0;
  float LCMed = 0;
  float LCLow = 0;
};

struct AnalysisParameters {
  std::string lcTheme;
  std::string lcUnits;
  std::string analysisTheme;
  std::string analysisUnit;
  PopDensityOption popDensity = PopDensityOption::High;
  PopDensitySettings density;  // written only for PopDensityOption::Calculate
  std::string outputTheme;
  std::string outputThemeName;
  std::vector<ScenarioRow> scenarios;
  std::vector<ClassCoefficients> classes;
};

// The file's whole text, CR LF after every line, each value encoded with
// param_file::EncodeValue. A value holding CR or LF raises quaro::Error
// (number 5): it would turn into lines of its own.
std::string ParamFileText(const AnalysisParameters& parameters);

// Writes folder/fileName anew. A missing folder shows its message and
// writes nothing; any other failure (a value holding a line break, a file
// that cannot be created or written) is reported. True only when the whole
// file was written and closed.
bool WriteParamsToFile(const std::string& folder, const std::string& fileName, const AnalysisParameters& parameters,
                       ui::Prompts& prompts);

}  // namespace quaro
