/*
 * Opens a land-cover and an impervious raster and describes them for a calibration pass, once
 * their cells are shown to line up. The checks run in order: cell type, coordinate system, cell
 * size, lattice. The offsets between the grids are counted in cells, so they mean something only
 * after the reference and cell size agree. A failed check throws through Refuse, so a returned
 * result has passed them all. The result carries openers that open each file anew when called, not
 * the datasets used for checking.
 */
#include "host/gdal/raster/calibration_grids.h"

#include <cmath>
#include <cstdio>

#include <gdal.h>

#include "host/gdal/raster/class_window_reader.h"
#include "host/gdal/raster/gdal_open.h"
#include "host/gdal/raster/gdal_raster_dataset.h"
#include "util/error.h"

namespace quaro::host::gdal {
namespace {

[[noreturn]] void Refuse(const std::string& message) { throw Error(errc::kInvalidProcedureCall, kErrorSource, message); }

// Ten significant digits without trailing zeros, so a cell size of 30 reads "30" in a message.
std::string Number(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

std::string ReferenceName(const SpatialReference& reference) {
  if (reference.IsUnknown()) return "none";
  return reference.name.empty() ? "unnamed" : reference.name;
}

// Whole cells apart, within the slack that coordinates written as text leave.
bool WholeCells(double cells, int& whole) {
  // 12.0000004 cells count as 12, while 12.3 are refused. The 1e9 limit keeps the cast within int.
  // When the result is false, whole is left as it was.
  const double rounded = std::round(cells);
  if (std::fabs(cells - rounded) > 1e-6 || std::fabs(rounded) > 1e9) return false;
  whole = static_cast<int>(rounded);
  return true;
}

// Class names of band 1: the attribute table's name column, else GDAL's category names.
std::map<std::int64_t, std::string> ClassNames(const std::string& path) {
  std::map<std::int64_t, std::string> names;
  GdalDatasetPtr dataset = OpenRasterReadOnly(path);
  GDALRasterBandH band = GDALGetRasterBand(dataset.get(), 1);
  // A table without rows is passed over, so the category names still get their chance.
  if (GDALRasterAttributeTableH rat = GDALGetDefaultRAT(band); rat && GDALRATGetRowCount(rat) > 0) {
    int nameColumn = GDALRATGetColOfUsage(rat, GFU_Name), valueColumn = GDALRATGetColOfUsage(rat, GFU_MinMax);
    // A column marked by usage wins, and the loop only fills what usage left open: the first
    // column called Value, and the first text column for the names.
    for (int c = 0; c < GDALRATGetColumnCount(rat); ++c) {
      const std::string column = GDALRATGetNameOfCol(rat, c);
      if (valueColumn < 0 && (column == "Value" || column == "VALUE" || column == "value")) valueColumn = c;
      if (nameColumn < 0 && GDALRATGetTypeOfCol(rat, c) == GFT_String) nameColumn = c;
    }
    if (nameColumn >= 0) {
      for (int r = 0; r < GDALRATGetRowCount(rat); ++r) {
        // Without a value column the row number stands for the class value, so row 3 names class
        // 3.
        const std::int64_t value = valueColumn >= 0 ? GDALRATGetValueAsInt(rat, r, valueColumn) : r;
        // A class with an empty name gets no entry, and of two rows with one value the later wins.
        if (const char* name = GDALRATGetValueAsString(rat, r, nameColumn); name && *name) names[value] = name;
      }
      return names;
    }
  }
  // The list ends with a null pointer, and a name's place in it is the class value; empty places
  // are skipped.
  if (char** categories = GDALGetRasterCategoryNames(band))
    for (int i = 0; categories[i]; ++i)
      if (*categories[i]) names[i] = categories[i];
  return names;
}

// Complex types count as floating point here too, whole-number ones included. typeName is filled
// whatever the answer, for the caller's message.
bool IsFloatingPoint(const std::string& path, std::string& typeName) {
  GdalDatasetPtr dataset = OpenRasterReadOnly(path);
  const GDALDataType type = GDALGetRasterDataType(GDALGetRasterBand(dataset.get(), 1));
  typeName = GDALGetDataTypeName(type);
  return GDALDataTypeIsFloating(type) || GDALDataTypeIsComplex(type);
}

}  // namespace

CalibrationGrids OpenCalibrationGrids(const std::string& landCover, const std::string& impervious,
                                      const SameReference& sameReference) {
  const GdalRasterDataset classes(landCover), values(impervious);
  std::string typeName;
  if (IsFloatingPoint(impervious, typeName))
    Refuse("The impervious grid '" + impervious + "' holds floating-point cells (" + typeName +
           "); calibration reads whole percentages 0-100 only. Convert it first, for instance: "
           "gdal_translate -ot Byte '" + impervious + "' impervious_byte.tif");
  if (!sameReference(classes.GetSpatialReference(), values.GetSpatialReference()))
    Refuse("The grids' coordinate systems differ: the land cover's is '" + ReferenceName(classes.GetSpatialReference()) +
           "', the impervious grid's '" + ReferenceName(values.GetSpatialReference()) + "'");
  const tabulation::Grid& a = classes.GetGrid();
  const tabulation::Grid& b = values.GetGrid();
  // The slack is a millionth of the land cover's cell width, for heights too: 0.00003 for cells of
  // 30.
  auto near = [&](double x, double y) { return std::fabs(x - y) <= 1e-6 * a.cellWidth; };
  if (!near(a.cellWidth, b.cellWidth) || !near(a.cellHeight, b.cellHeight))
    Refuse("The grids' cell sizes differ: the land cover's cells are " + Number(a.cellWidth) + " x " +
           Number(a.cellHeight) + ", the impervious grid's " + Number(b.cellWidth) + " x " + Number(b.cellHeight));
  int columnOffset = 0, rowOffset = 0;
  // Both offsets are measured from the impervious grid's origin. With cells of 30 and origins at x
  // 300 for the land cover and 0 for the impervious grid, east is 10, so land-cover column 0 lies
  // on impervious column 10. They are negative when the land cover starts further west or north.
  const double east = (a.originX - b.originX) / a.cellWidth, south = (b.originY - a.originY) / a.cellHeight;
  // The message takes the distance to the nearest whole cell, so shifts of 10.25 and 10.75 both
  // show as 0.25.
  if (!WholeCells(east, columnOffset) || !WholeCells(south, rowOffset))
    Refuse("The grids' cells are not on one lattice: the impervious grid's cells are shifted by " +
           Number(std::fabs(east - std::round(east))) + " cell east-west and " +
           Number(std::fabs(south - std::round(south))) + " cell north-south against the land cover's");

  CalibrationGrids grids;
  grids.landCover = {ClassWindowReader::Opener(landCover), a, classes.BlockWidth(), classes.BlockHeight(),
                     classes.NoDataValue()};
  grids.impervious = {ClassWindowReader::Opener(impervious), b.columns, b.rows, columnOffset, rowOffset,
                      values.NoDataValue(), values.Order().rowsFromSouth, values.Order().columnsFromEast};
  grids.spatialReference = classes.GetSpatialReference();
  grids.classNames = ClassNames(landCover);
  return grids;
}

}  // namespace quaro::host::gdal
