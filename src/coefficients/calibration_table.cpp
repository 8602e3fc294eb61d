/*
 * Formats a calibrated set as rows of text, with the cells in the same order as the header's
 * texts. Whether figures appear depends on the measured cell count alone, while the last column
 * depends on where the row's coefficients came from.
 */
#include "coefficients/calibration_table.h"

#include <charconv>

namespace quaro::coefficients {
namespace {

// "." whatever the locale, as every number the product writes.
std::string Tenth(double value) {
  char text[32];
  // to_chars writes no terminating zero, so the text is built from the range up to `end`. A number
  // too long for the buffer gives "-".
  const auto [end, failure] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1);
  return failure == std::errc() ? std::string(text, end) : std::string("-");
}

}  // namespace

const CalibrationTableRow& CalibrationTableHeader() {
  static const CalibrationTableRow header{"Value", "ClassName", "Cells", "Mean", "P25", "P75", "Taken from"};
  return header;
}

std::vector<CalibrationTableRow> CalibrationTable(const calibration::CalibratedSet& set, const std::string& fromSet) {
  std::vector<CalibrationTableRow> table;
  for (const calibration::CalibratedRow& row : set.rows) {
    // An empty histogram's mean and percentiles are 0, which would read as a real 0.0, hence the
    // "-". A class with too few cells still shows its figures beside the set it fell back on.
    const bool measured = row.measured.cells > 0;
    // Stays empty for a row with any other source.
    std::string source;
    if (row.source == calibration::RowSource::FromSet) source = fromSet + " (too few cells)";
    if (row.source == calibration::RowSource::NotInGrid) source = fromSet + " (not in the grid)";
    table.push_back({std::to_string(row.row.value), row.row.name, std::to_string(row.measured.cells),
                     measured ? Tenth(row.measured.mean) : "-", measured ? Tenth(row.measured.p25) : "-",
                     measured ? Tenth(row.measured.p75) : "-", source});
  }
  return table;
}

}  // namespace quaro::coefficients
