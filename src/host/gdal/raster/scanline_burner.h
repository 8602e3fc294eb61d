#pragma once

// Fills polygons into a window of cells by the cell-centre rule: a cell is
// burned when the scanline through its centre has an odd number of polygon
// edges to its left. An edge counts on a scanline when its lower end lies
// on or below it and its upper end above it; a span between two crossings
// a and b takes the cells whose centres lie in (a, b]. These are the rules
// by which gdal_rasterize burns polygons in its default mode.

#include <cstdint>
#include <vector>

#include "host/gdal/raster/zone_polygons.h"

namespace quaro::host::gdal {

// A rectangle of cells of the zone grid.
struct Window {
  int row0 = 0;
  int column0 = 0;
  int rows = 0;
  int columns = 0;
  std::int64_t CellCount() const { return static_cast<std::int64_t>(rows) * columns; }
};

class ScanlineBurner {
 public:
  // Writes value into window cells (row-major, window.columns per row)
  // whose centres the polygon contains.
  void Burn(const ZonePolygon& polygon, const Window& window, std::uint32_t value, std::uint32_t* cells);

 private:
  std::vector<std::vector<double>> crossings_;  // per window row, reused
};

}  // namespace quaro::host::gdal
