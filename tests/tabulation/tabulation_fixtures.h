#pragma once

// Fixtures of the tabulation core's tests, without GDAL: polygons from
// rings in pixel coordinates, and class cells held in memory and handed
// out tile by tile as a tiled raster's blocks would be.

#include <cstdint>
#include <memory>
#include <vector>

#include "tabulation/class_cells.h"
#include "tabulation/grid.h"
#include "tabulation/zone_polygons.h"

namespace quaro::test {

// A closed ring: its last point repeats the first.
using Ring = std::vector<tabulation::PixelPoint>;

// The rectangle [x0, x1] x [y0, y1] as a closed ring.
Ring Box(double x0, double y0, double x1, double y1);

// A polygon from its rings in pixel coordinates (the first outer, the rest
// holes), laid out as the rasterizer expects.
tabulation::PixelPolygon MakePixelPolygon(const std::vector<Ring>& rings);

// Adds a polygon of the zone from its rings in pixel coordinates of the
// zones' grid (a grid on which they map to world coordinates and back
// exactly; anything else is a fault of the test).
void AddPolygon(tabulation::ZonePolygons& zones, std::uint32_t zone, const std::vector<Ring>& rings);
// The same from rings in world coordinates.
void AddWorldPolygon(tabulation::ZonePolygons& zones, std::uint32_t zone, const std::vector<Ring>& rings);

// The area of the polygon (closed rings, the first outer, the rest holes)
// inside the square of cell (column, row), in pixels: each ring clipped to
// the square by its four sides (Sutherland-Hodgman), its area taken.
double ClippedCellArea(const std::vector<Ring>& rings, int column, int row);

// A class raster in memory: cells row-major, in blocks of the given size.
struct MemoryRaster {
  tabulation::Grid grid;
  std::vector<double> cells;
  bool bytes = true;
  int blockWidth = 4;
  int blockHeight = 2;
};

// Opens readers of the raster, each with buffers of its own.
tabulation::ClassCellsOpener MemoryCells(std::shared_ptr<const MemoryRaster> raster);

}  // namespace quaro::test
