#pragma once

// The run as the engine takes it: the parameter file's values read back
// into an option, numbers and records (clsReadParams::Request makes it).
// Names stay text; a number keeps the text it was read from only where the
// reports quote the file.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "params/analysis_parameters.h"

namespace quaro {

// The land-cover grid's linear unit. Any text but "Meters" and "Feet"
// reads as Other, which turns every area into 0.
enum class GridUnit { Meters, Feet, Other };

// The word the command line and the reports give a coefficient option:
// "High", "Medium", "Low" or "Calculate".
const char* CoefficientWord(PopDensityOption option);

// The unit a grid-units word names: "Meters", "Feet", anything else Other.
GridUnit GridUnitOf(const std::string& text);

// The density class the density step writes after a fragment's key: the
// digit 1, 2 or 3.
enum class DensityClass { High = 1, Medium = 2, Low = 3 };

// A threshold of the density classes: the number the fragments are
// compared with, and the text as typed, which the reports quote.
struct DensityThreshold {
  double value = 0;
  std::string text;

  bool operator==(const DensityThreshold&) const = default;
};

// Only a density run (PopDensityOption::Calculate) has these.
struct DensityRequest {
  std::string layer;
  std::string field;
  DensityThreshold high;
  DensityThreshold low;

  bool operator==(const DensityRequest&) const = default;
};

// A land-cover class of the run's coefficient set.
struct LandClass {
  std::int32_t value = 0;
  std::string name;
  // Percent impervious; none where the line holds no number in that place,
  // so that a run meeting the class stops on its missing coefficient.
  std::optional<double> high;
  std::optional<double> medium;
  std::optional<double> low;
  // The line's fields after the class value as the file holds them (name,
  // high, medium, low): the reports quote them.
  std::vector<std::string> fields;

  std::optional<double> Coefficient(DensityClass density) const;
};

// The classes in file order, found by value.
class LandClasses {
 public:
  using const_iterator = std::vector<LandClass>::const_iterator;

  // Raises quaro::Error 457 for a value that is there already.
  void Add(LandClass landClass);
  // Nullptr for a value the set lacks. Takes any grid value, also one
  // beyond the 32 bits of a class value.
  const LandClass* Find(std::int64_t value) const;

  std::size_t size() const { return classes_.size(); }
  bool empty() const { return classes_.empty(); }
  const_iterator begin() const { return classes_.begin(); }
  const_iterator end() const { return classes_.end(); }

 private:
  std::vector<LandClass> classes_;
  std::unordered_map<std::int32_t, std::size_t> index_;
};

struct RunRequest {
  std::string lcTheme;
  GridUnit units = GridUnit::Other;
  std::string lcUnits;  // the unit's text, which the reports quote
  std::string analysisTheme;
  std::string analysisUnit;
  PopDensityOption popDensity = PopDensityOption::High;
  DensityRequest density;
  std::string outputTheme;
  std::string outputThemeName;
  std::vector<ScenarioRow> scenarios;  // in file order
  LandClasses classes;
  CellRule cells = CellRule::Centre;
  std::string classTable;  // empty: no class table
  bool noDataArea = false;
  bool isRange = false;
  std::string impervious;  // the impervious grid's layer; empty: nothing measured
};

}  // namespace quaro
