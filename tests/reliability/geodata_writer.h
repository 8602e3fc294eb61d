#pragma once

// Small geodata written by the tests themselves, through GDAL: a land-cover
// GeoTIFF from its cells and a shapefile (or GeoPackage) of polygons from
// their WKT, each with one attribute.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quaro::test {

struct GridSpec {
  int epsg = 32618;
  double west = 0;
  double north = 0;
  double cell = 10;
  int columns = 0;
  int rows = 0;
};

// cells: rows from the north, `columns` a row; 0 is no data.
void WriteGrid(const std::filesystem::path& path, const GridSpec& grid, const std::vector<std::uint8_t>& cells);

enum class AttributeType { Integer, Real, Text };

struct PolygonFeature {
  std::string wkt;
  std::optional<std::string> value;  // the attribute as text; nullopt: null
};

// A layer named after the file (a shapefile, or a GeoPackage by its
// extension) with the attribute `field` of that type.
void WritePolygons(const std::filesystem::path& path, int epsg, const std::string& field, AttributeType type,
                   const std::vector<PolygonFeature>& features);

// "POLYGON((x0 y0, ...))" of a closed ring through the points.
std::string PolygonWkt(const std::vector<std::pair<double, double>>& points);
std::string RectangleWkt(double x0, double y0, double x1, double y1);

}  // namespace quaro::test
