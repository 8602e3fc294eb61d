#pragma once

// Fixtures and the independent oracle of the raster tests: class rasters
// written through GDAL, polygons from WKT, and zones burned by GDAL's own
// rasterizer (default mode) on an in-memory grid, counted plainly.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/geometry.h"
#include "host/memory/memory_feature_class.h"

namespace quaro::test {

struct TestGrid {
  double originX = 1000;  // left
  double originY = 2000;  // top
  double cell = 2;
  int columns = 40;
  int rows = 30;
};

// A class raster as a tiled GeoTIFF (EPSG:5070) of the given GDAL type.
void WriteClassRaster(const std::string& path, const TestGrid& grid, const std::vector<double>& cells,
                      std::optional<double> noData, int gdalType, int blockSize = 16);

// NLCD-like byte classes with two no-data (0) patches.
std::vector<double> PatchyClasses(const TestGrid& grid);

host::Geometry GeometryFromWkt(const std::string& wkt);

struct TestFeature {
  host::Value key;
  std::string wkt;
};

host::MemoryFeatureClassPtr MakeUnits(const std::vector<TestFeature>& features, host::FieldType keyType,
                                      const std::string& keyField = "UNIT");

// Burns each WKT with its value, in order, by GDAL's rasterizer; 0 where
// nothing burned.
std::vector<std::uint32_t> GdalBurn(const TestGrid& grid, const std::vector<std::pair<std::string, std::uint32_t>>& shapes);

struct ZoneCounts {
  std::map<std::int64_t, std::uint64_t> classes;  // class value -> cells
  std::uint64_t noData = 0;
};

// Plain counting of a burned grid against class cells.
std::map<std::uint32_t, ZoneCounts> CountBurned(const std::vector<std::uint32_t>& zones,
                                                const std::vector<double>& classes, std::optional<double> noData);

// Each value's shapes burned by GDAL's rasterizer alone, as if no other
// shape existed: value -> its cells (1 where it burned), row-major.
std::map<std::uint32_t, std::vector<std::uint8_t>> GdalBurnEach(
    const TestGrid& grid, const std::vector<std::pair<std::string, std::uint32_t>>& shapes);

// Plain counting of each value's own cells: a cell that the shapes of two
// values cover counts for both.
std::map<std::uint32_t, ZoneCounts> CountBurnedEach(const TestGrid& grid,
                                                    const std::vector<std::pair<std::string, std::uint32_t>>& shapes,
                                                    const std::vector<double>& classes, std::optional<double> noData);

}  // namespace quaro::test
