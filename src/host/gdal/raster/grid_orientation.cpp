/*
 * Works out from a raster's geotransform where its north-west corner lies and whether its rows or
 * columns are stored the other way round. ReadNorthUpLayout returns a grid with positive cell
 * sizes together with that order, and Stored then maps north-up windows to the file's own. Grids
 * that no flip can make north-up end in an error.
 */
#include "host/gdal/raster/grid_orientation.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "util/error.h"

namespace quaro::host::gdal {
namespace {

std::string Number(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  // Closes the quote, adds an escaped one and opens it again, so that a shell reads it's from
  // 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

[[noreturn]] void RefuseRotated(const std::string& path, const double* transform) {
  std::filesystem::path northUp(path);
  // Proposes a file beside the source: "dem.img" gives "dem_northup.tif".
  northUp.replace_filename(northUp.stem().string() + "_northup.tif");
  throw Error(errc::kInvalidProcedureCall, kErrorSource,
              "The grid " + path + " is rotated or sheared (its geotransform's rotation terms are " +
                  Number(transform[2]) + " and " + Number(transform[4]) +
                  "); grids are read north-up only. Make it north-up first, for instance: gdalwarp -r near " +
                  Quoted(path) + " " + Quoted(northUp.string()));
}

}  // namespace

tabulation::Window StoredOrder::Stored(const tabulation::Window& window, int columns, int rows) const {
  tabulation::Window stored = window;
  // Counts the window from the opposite edge. In 100 rows, a window of 20 from row 10 is stored
  // from row 70, since 100 - 10 - 20 = 70. The same step turns a stored window back.
  if (rowsFromSouth) stored.row0 = rows - window.row0 - window.rows;
  if (columnsFromEast) stored.column0 = columns - window.column0 - window.columns;
  return stored;
}

NorthUpLayout ReadNorthUpLayout(GDALDatasetH dataset, const std::string& path) {
  NorthUpLayout layout;
  tabulation::Grid& grid = layout.grid;
  grid.columns = GDALGetRasterXSize(dataset);
  grid.rows = GDALGetRasterYSize(dataset);
  double transform[6];
  if (GDALGetGeoTransform(dataset, transform) != CE_None) {
    // No georeferencing: pixel and line numbers, the first row at the top.
    const double stored[6] = {0, 1, 0, static_cast<double>(grid.rows), 0, -1};
    // Replaces all six terms, because GDAL's default has a y step of +1, which would be taken
    // below for rows stored from the south.
    std::copy(stored, stored + 6, transform);
  }
  // A tilt that moves no corner by a millionth of a cell is only the noise
  // of coordinates written as text.
  const bool tilted = std::fabs(transform[2]) * grid.rows > 1e-6 * std::fabs(transform[1]) ||
                      std::fabs(transform[4]) * grid.columns > 1e-6 * std::fabs(transform[5]);
  // Must precede the cell size test: a grid turned by 90 degrees has zeros in terms 1 and 5 and
  // would otherwise be reported as having no cell size.
  if (tilted) RefuseRotated(path, transform);
  if (transform[1] == 0 || transform[5] == 0 || !std::isfinite(transform[1]) || !std::isfinite(transform[5]))
    throw Error(errc::kInvalidProcedureCall, kErrorSource,
                "The grid " + path + " has no cell size: its geotransform gives cells of " + Number(transform[1]) +
                    " x " + Number(transform[5]));
  layout.order.columnsFromEast = transform[1] < 0;
  layout.order.rowsFromSouth = transform[5] > 0;
  grid.cellWidth = std::fabs(transform[1]);
  grid.cellHeight = std::fabs(transform[5]);
  // With a negative x step the transform starts at the east edge, so the full width is added to
  // reach the west one. Rows work alike: 100 rows of +30 from y = 0 put the north edge at 3000.
  grid.originX = layout.order.columnsFromEast ? transform[0] + transform[1] * grid.columns : transform[0];
  grid.originY = layout.order.rowsFromSouth ? transform[3] + transform[5] * grid.rows : transform[3];
  return layout;
}

}  // namespace quaro::host::gdal
