#pragma once

// Small files made with GDAL for the desktop's tests, in UTM zone 18N
// unless told otherwise.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace quaro::test {

struct Square {
  double xmin, ymin, size;
  std::optional<double> pctIS;  // none: left null, as for a unit outside the grid
};

// A polygon shapefile with the fields NAME ("U0", "U1", ...) and pctIS.
void WriteSquares(const std::filesystem::path& shp, const std::vector<Square>& squares, int epsg = 26918);

// A byte raster of 10 m cells with its upper-left corner at (x0, y0),
// every cell set to value; with a colour table giving value the colour
// (r, g, b) when withPalette.
void WriteRaster(const std::filesystem::path& tif, double x0, double y0, int size, int value, bool withPalette,
                 int r = 0, int g = 0, int b = 0);

// A byte raster of 10 m cells without a colour table, row by row from its
// upper-left corner at (x0, y0).
void WriteCells(const std::filesystem::path& tif, double x0, double y0, int columns,
                const std::vector<std::uint8_t>& cells, std::optional<double> noData);

}  // namespace quaro::test
