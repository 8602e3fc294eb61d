/*
 * Measures impervious area per zone by sending the combined land-cover and impervious cells
 * through the zone raster's tabulation and decoding its columns. A cell code comes back in a field
 * name, VALUE_ and the number, and the column's area is weighted by the percent in that code. The
 * note filled during the pass is read once the rows are summed, and an out-of-range area above
 * zero raises an error in place of a result.
 */
#include "host/gdal/raster/measured_impervious.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "host/gdal/raster/calibration_grids.h"
#include "host/gdal/raster/measured_cells_reader.h"
#include "util/error.h"

namespace quaro::host::gdal {
namespace {

constexpr const char* kValuePrefix = "VALUE_";

std::string NumberText(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

// The name must start with the prefix, which the caller checks. A minus sign is read too; without
// a number after the prefix the result stays 0.
std::int64_t CodeOf(const std::string& fieldName) {
  std::int64_t code = 0;
  const std::size_t prefix = std::strlen(kValuePrefix);
  std::from_chars(fieldName.data() + prefix, fieldName.data() + fieldName.size(), code);
  return code;
}

[[noreturn]] void RaiseOutOfRange(double cells, const OutOfRangeNote::Seen& seen) {
  // The count is a quotient of areas, so 3 cells may arrive as 3.0000000001; the small subtraction
  // keeps that at 3. Parts of cells round up: 2.4 gives 3.
  const auto count = static_cast<std::int64_t>(std::ceil(cells - 1e-9));
  std::string message = "The impervious grid holds " + std::to_string(count) + (count == 1 ? " cell" : " cells") +
                        " outside 0-100 in the units; the first is at column " + std::to_string(seen.column) +
                        ", row " + std::to_string(seen.row) + " (value " + NumberText(seen.value) + ").";
  if (seen.lowest == seen.highest)
    message += " If " + NumberText(seen.value) + " marks cells without data, declare it as the grid's no-data value " +
               "(for instance: gdal_edit.py -a_nodata " + NumberText(seen.value) + " on the file).";
  throw Error(errc::kInvalidProcedureCall, kErrorSource, message);
}

}  // namespace

void CheckImperviousGrid(const std::string& landCover, const std::string& impervious,
                         const SameReference& sameReference) {
  // Called for the errors it raises; the grids it returns are not needed here.
  OpenCalibrationGrids(landCover, impervious, sameReference);
}

MeasuredImpervious MeasureImpervious(ZoneRaster& zones, const std::string& zoneField,
                                     const GdalRasterDataset& landCover, const TabulationAsk& ask,
                                     const SameReference& sameReference, const Progress& progress) {
  const CalibrationGrids grids = OpenCalibrationGrids(landCover.Path(), ask.imperviousPath, sameReference);
  MeasuredGrids measured{landCover.Path(),
                         grids.landCover.noData,
                         ask.imperviousPath,
                         grids.impervious.noData,
                         grids.impervious.columns,
                         grids.impervious.rows,
                         grids.impervious.columnOffset,
                         grids.impervious.rowOffset,
                         ask.measuredByClass};
  auto note = std::make_shared<OutOfRangeNote>();
  // Must match what the reader writes for a land-cover no-data cell in the same mode.
  const double noData = ask.measuredByClass ? kClassedLandCoverNoData : kLandCoverNoData;
  tabulation::ClassRasterInfo info{MeasuredCellsOpener(std::move(measured), note), landCover.GetGrid(),
                                   landCover.BlockWidth(), landCover.BlockHeight(), noData};
  // Only the cell rule is carried over; the impervious path and the split by class are already in
  // the reader.
  TabulationAsk pass;
  pass.fractions = ask.fractions;
  const TabulationResult tabulated = zones.Tabulate(info, zoneField, pass, progress);

  MeasuredImpervious result;
  if (!tabulated.table) return result;
  const double cellArea = landCover.GetGrid().CellArea();
  struct Column {
    int position;
    std::int64_t classValue;
    int code;
  };
  std::vector<Column> columns;
  const ITable& table = *tabulated.table;
  for (int f = 0; f < table.FieldCount(); ++f) {
    const std::string& name = table.Field(f).name;
    if (name.rfind(kValuePrefix, 0) != 0) continue;
    const std::int64_t code = CodeOf(name);
    // Floor, not integer division, so negative classes decode too: 2856 gives class 11 and code
    // 40, and -216 gives class -1 and code 40, where truncation would give class 0.
    const std::int64_t classValue = ask.measuredByClass ? static_cast<std::int64_t>(std::floor(code / 256.0)) : 0;
    columns.push_back({f, classValue, static_cast<int>(code - classValue * 256)});
  }
  double outOfRange = 0;
  for (auto cursor = tabulated.table->Search(); const Row* row = cursor->Next();) {
    // Looking the zone up creates its entry, so a zone without impervious area is still listed,
    // with 0.
    double& area = result.area[row->Oid()];
    for (const Column& column : columns) {
      const Value& value = row->Get(column.position);
      if (IsNull(value)) continue;
      const double cells = ValueToDouble(value);
      if (cells == 0) continue;
      if (column.code == kImperviousNoData) {
        result.noDataCells += cells / cellArea;
      } else if (column.code == kOutOfRange) {
        outOfRange += cells / cellArea;
      } else {
        // An area of 900 under code 40 adds 360.
        const double part = cells * column.code / 100;
        area += part;
        if (ask.measuredByClass) result.byClass[row->Oid()][column.classValue] += part;
      }
    }
  }
  if (outOfRange > 0) RaiseOutOfRange(outOfRange, note->Get());
  return result;
}

}  // namespace quaro::host::gdal
