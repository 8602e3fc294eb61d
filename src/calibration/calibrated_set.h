// A coefficient set from measured histograms: which classes are measured,
// which come from an earlier set, and which are left out.
//
// Medium is the class's mean impervious percentage, Low its 25th and High
// its 75th percentile. A class with fewer cells than the minimum takes its
// row from the earlier set when that has one, else is left out; the
// earlier set's classes the grid doesn't hold are kept as they were.

#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "calibration/impervious_histograms.h"

namespace quaro::calibration {

struct CoefficientRow {
  std::int64_t value = 0;
  std::string name;
  double high = 0;
  double medium = 0;
  double low = 0;
};

enum class RowSource {
  Measured,     // from the grid's cells
  FromSet,      // too few cells: the earlier set's row
  NotInGrid,    // the grid holds no cell of the class: the earlier set's row
};

struct CalibratedRow {
  CoefficientRow row;
  ClassStatistics measured;  // cells 0 when the grid holds none
  RowSource source = RowSource::Measured;
};

struct CalibratedSet {
  std::vector<CalibratedRow> rows;     // ascending class value
  std::vector<ClassStatistics> leftOut;  // too few cells and no earlier row
  std::vector<std::int64_t> leftOutValues;
};

struct CalibrationRules {
  std::uint64_t minCells = 100;
  std::optional<std::vector<CoefficientRow>> from;  // the earlier set, when given
  // The name of a class the earlier set doesn't give (from the grid's
  // attribute table, say); empty: "Class N".
  std::function<std::string(std::int64_t value)> gridName;
};

CalibratedSet BuildCalibratedSet(const ClassHistograms& histograms, const CalibrationRules& rules);

}  // namespace quaro::calibration
