#pragma once

// How a grid's file lays out its cells against the north-up grid every
// pass works on. A file may store its rows from the south edge up (a
// positive y resolution, as grids made from netCDF often do) or its
// columns from the east; its readers hand the cells over north-up, so
// that polygons, offsets and windows mean the same for every file. A
// rotated or sheared grid is refused, naming the step that makes it
// north-up.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include <gdal.h>

#include "tabulation/grid.h"
#include "tabulation/scanline_burner.h"

namespace quaro::host::gdal {

struct StoredOrder {
  bool rowsFromSouth = false;
  bool columnsFromEast = false;

  bool Flipped() const { return rowsFromSouth || columnsFromEast; }
  // The stored window that holds the cells of a north-up window of a grid
  // of columns x rows (the same window read the other way round).
  tabulation::Window Stored(const tabulation::Window& window, int columns, int rows) const;
  // A north-up row or column as the file numbers it.
  std::int64_t FileRow(std::int64_t row, std::int64_t rows) const { return rowsFromSouth ? rows - 1 - row : row; }
  std::int64_t FileColumn(std::int64_t column, std::int64_t columns) const {
    return columnsFromEast ? columns - 1 - column : column;
  }
  // Cells of a window read in stored order (row-major), turned north-up in place.
  template <class T>
  void ToNorthUp(T* cells, const tabulation::Window& window) const;
};

struct NorthUpLayout {
  tabulation::Grid grid;  // its origin the north-west corner, whatever the file's order
  StoredOrder order;
};

// The grid of an open raster from its geotransform. A file without one is
// read as stored, its first row at the top. Raises quaro::Error naming
// `path` and the gdalwarp step when the grid is rotated or sheared.
NorthUpLayout ReadNorthUpLayout(GDALDatasetH dataset, const std::string& path);

template <class T>
void StoredOrder::ToNorthUp(T* cells, const tabulation::Window& window) const {
  const auto columns = static_cast<std::size_t>(window.columns);
  if (rowsFromSouth)
    for (int top = 0, bottom = window.rows - 1; top < bottom; ++top, --bottom)
      std::swap_ranges(cells + top * columns, cells + (top + 1) * columns, cells + bottom * columns);
  if (columnsFromEast)
    for (int r = 0; r < window.rows; ++r) std::reverse(cells + r * columns, cells + (r + 1) * columns);
}

}  // namespace quaro::host::gdal
