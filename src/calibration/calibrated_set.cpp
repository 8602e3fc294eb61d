/*
 * Decides for each class whether its row comes from the histograms or the earlier set. Measured
 * classes go first, then earlier classes still absent; a map keyed by class value puts both in
 * ascending order.
 */
#include "calibration/calibrated_set.h"

#include <map>

namespace quaro::calibration {

CalibratedSet BuildCalibratedSet(const ClassHistograms& histograms, const CalibrationRules& rules) {
  // Points into rules.from, which outlives this call. If a value occurs twice there, emplace keeps
  // the first row.
  std::map<std::int64_t, const CoefficientRow*> earlier;
  if (rules.from)
    for (const CoefficientRow& row : *rules.from) earlier.emplace(row.value, &row);

  auto nameOf = [&](std::int64_t value) {
    if (auto it = earlier.find(value); it != earlier.end()) return it->second->name;
    std::string name = rules.gridName ? rules.gridName(value) : std::string();
    return name.empty() ? "Class " + std::to_string(value) : name;
  };

  std::map<std::int64_t, CalibratedRow> rows;
  CalibratedSet set;
  for (const auto& [value, histogram] : histograms.classes) {
    const ClassStatistics measured = Summarize(histogram);
    if (measured.cells == 0) continue;
    CalibratedRow row{{value, nameOf(value), measured.p75, measured.mean, measured.p25}, measured, RowSource::Measured};
    // With a minimum of 100, 99 cells fall back to the earlier row and 100 count as measured. The
    // fallback replaces name and coefficients but keeps the measured statistics.
    if (measured.cells < rules.minCells) {
      auto it = earlier.find(value);
      if (it == earlier.end()) {
        set.leftOut.push_back(measured);
        set.leftOutValues.push_back(value);
        continue;
      }
      row.row = *it->second;
      row.source = RowSource::FromSet;
    }
    rows.emplace(value, std::move(row));
  }
  for (const auto& [value, row] : earlier)
    if (!rows.count(value)) rows.emplace(value, CalibratedRow{*row, ClassStatistics{}, RowSource::NotInGrid});
  for (auto& [value, row] : rows) set.rows.push_back(std::move(row));
  return set;
}

}  // namespace quaro::calibration
