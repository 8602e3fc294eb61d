#pragma once

// A run's choices as a host gathers them (the analysis dialog, the command
// line) and the parameter file's writer writes them.

#include <cstdint>
#include <string>
#include <vector>

namespace quaro {

// Which coefficient applies, by the position of the dialog's option.
enum class PopDensityOption : std::int16_t { High = 0, Medium = 1, Low = 2, Calculate = 3 };

// How cells count toward a unit: by the unit holding the cell's centre, or
// by the exact part of the cell inside the unit.
enum class CellRule { Centre, Fraction };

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

  bool operator==(const ScenarioRow&) const = default;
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
  CellRule cells = CellRule::Centre;  // written only when it is Fraction
  // Outputs beside the result fields, each written to the parameter file
  // only when asked for, so that a file without them reads as before.
  std::string classTable;   // a CSV file of areas per unit and class; empty: none
  bool noDataArea = false;  // the field of each unit's no-data area
  bool isRange = false;     // the impervious area and share with every Low and every High coefficient
  std::string impervious;   // the impervious-surface grid's layer name; empty: nothing measured
};

}  // namespace quaro
