/*
 * Makes the small rasters and feature classes the raster tests run on, and works out zone counts
 * independently by burning shapes with GDAL's own rasterizer. Cell arrays are row-major from the
 * top row, index r * columns + c, so burned zones and class values pair up by index. Counting
 * comes in two forms: on one shared grid, where a later shape takes cells from an earlier one, and
 * on one grid per value, where overlapping zones each keep their cells. A failed parse, raster
 * creation, burn or cell transfer throws, so a test does not go on with half-made data.
 */
#include "raster_oracle.h"

#include <memory>
#include <stdexcept>

#include <cpl_conv.h>
#include <gdal.h>
#include <gdal_alg.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

#include "host/gdal/gdal_handles.h"

namespace quaro::test {
namespace {

using Dataset = host::gdal::GdalDatasetPtr;
using OgrGeometry = host::gdal::OgrGeometryPtr;

OgrGeometry ParseWkt(const std::string& wkt) {
  // The parser moves this pointer along as it reads, so it gets a local one; the string itself
  // stays as it was.
  char* text = const_cast<char*>(wkt.c_str());
  OGRGeometryH geometry = nullptr;
  if (OGR_G_CreateFromWkt(&text, nullptr, &geometry) != OGRERR_NONE) throw std::runtime_error("bad WKT: " + wkt);
  return OgrGeometry(geometry);
}

std::string AlbersWkt() {
  host::gdal::OgrSrsPtr srs(OSRNewSpatialReference(nullptr));
  // EPSG 5070 is NAD83 / Conus Albers in metres, the name and units the dataset test expects back.
  OSRImportFromEPSG(srs.get(), 5070);
  char* raw = nullptr;
  OSRExportToWkt(srs.get(), &raw);
  const host::gdal::CplStringPtr wkt(raw);
  // The returned string is a copy, made before the handle releases the text GDAL allocated.
  return wkt.get();
}

}  // namespace

void WriteClassRaster(const std::string& path, const TestGrid& grid, const std::vector<double>& cells,
                      std::optional<double> noData, int gdalType, int blockSize) {
  GDALAllRegister();
  std::string block = std::to_string(blockSize);
  // Named variables keep these strings alive while the options array points into them. TIFF tile
  // sides must be multiples of 16, which limits blockSize.
  std::string xs = "BLOCKXSIZE=" + block, ys = "BLOCKYSIZE=" + block;
  const char* options[] = {"TILED=YES", xs.c_str(), ys.c_str(), "COMPRESS=DEFLATE", nullptr};
  Dataset dataset(GDALCreate(GDALGetDriverByName("GTiff"), path.c_str(), grid.columns, grid.rows, 1,
                             static_cast<GDALDataType>(gdalType), const_cast<char**>(options)));
  if (!dataset) throw std::runtime_error("cannot create " + path);
  // North-up grid: the origin is the top left corner, and the negative row step makes y fall as
  // rows go down.
  double transform[6] = {grid.originX, grid.cell, 0, grid.originY, 0, -grid.cell};
  GDALSetGeoTransform(dataset.get(), transform);
  GDALSetProjection(dataset.get(), AlbersWkt().c_str());
  GDALRasterBandH band = GDALGetRasterBand(dataset.get(), 1);
  // Only labels the value; the cells are written unchanged. Without it, cells holding that number
  // count as ordinary data.
  if (noData) GDALSetRasterNoDataValue(band, *noData);
  // GDALRasterIO takes a non-const buffer even for writing, hence the copy. GDAL converts the
  // doubles to the band's type.
  std::vector<double> copy = cells;
  if (GDALRasterIO(band, GF_Write, 0, 0, grid.columns, grid.rows, copy.data(), grid.columns, grid.rows, GDT_Float64,
                   0, 0) != CE_None)
    throw std::runtime_error("cannot write " + path);
}

std::vector<double> PatchyClasses(const TestGrid& grid) {
  static constexpr int kClasses[] = {11, 21, 22, 23, 24, 41, 42, 52, 71, 81, 82, 90};
  std::vector<double> cells(static_cast<std::size_t>(grid.columns) * grid.rows);
  for (int r = 0; r < grid.rows; ++r)
    for (int c = 0; c < grid.columns; ++c) {
      // Gives a repeatable mix of classes without a random generator. Cell (r 0, c 4) gives 104729
      // + 4 = 104733, remainder 9 by 12, so class 81.
      unsigned hash = static_cast<unsigned>((r / 3) * 7919 + (c / 4) * 104729 + r * 31 + c);
      double value = kClasses[hash % 12];
      // Two separate rectangles of zeros, 7 x 5 and 8 x 6 cells. Tests rely on their number and
      // size, and a grid under 36 columns or 26 rows cuts the second one.
      bool patch = (r >= 4 && r < 9 && c >= 6 && c < 13) || (r >= 20 && r < 26 && c >= 28 && c < 36);
      cells[static_cast<std::size_t>(r) * grid.columns + c] = patch ? 0 : value;
    }
  return cells;
}

host::Geometry GeometryFromWkt(const std::string& wkt) {
  OgrGeometry geometry = ParseWkt(wkt);
  std::vector<std::uint8_t> wkb(static_cast<std::size_t>(OGR_G_WkbSize(geometry.get())));
  OGR_G_ExportToWkb(geometry.get(), wkbNDR, wkb.data());
  OGREnvelope e;
  OGR_G_GetEnvelope(geometry.get(), &e);
  // The members are picked by name because OGREnvelope stores MinX, MaxX, MinY, MaxY, a different
  // order from the one used here.
  return host::Geometry(std::move(wkb), host::Envelope{e.MinX, e.MinY, e.MaxX, e.MaxY});
}

host::MemoryFeatureClassPtr MakeUnits(const std::vector<TestFeature>& features, host::FieldType keyType,
                                      const std::string& keyField) {
  auto units = host::MakeFeatureClass("units", host::GeometryType::Polygon, {{keyField, keyType, 40}});
  // Features go in as listed and keys may repeat, which lets a test give one unit several
  // features.
  for (const TestFeature& feature : features) units->AddFeature(GeometryFromWkt(feature.wkt), {feature.key});
  return units;
}

std::vector<std::uint32_t> GdalBurn(const TestGrid& grid,
                                    const std::vector<std::pair<std::string, std::uint32_t>>& shapes) {
  GDALAllRegister();
  // The in-memory raster starts at zero, so zero in the result means that no shape covered the
  // cell.
  Dataset dataset(GDALCreate(GDALGetDriverByName("MEM"), "", grid.columns, grid.rows, 1, GDT_UInt32, nullptr));
  double transform[6] = {grid.originX, grid.cell, 0, grid.originY, 0, -grid.cell};
  GDALSetGeoTransform(dataset.get(), transform);
  // Owns the parsed geometries until the burn is done, since the array handed to GDAL holds bare
  // handles.
  std::vector<OgrGeometry> owned;
  std::vector<OGRGeometryH> geometries;
  std::vector<double> values;
  for (const auto& [wkt, value] : shapes) {
    owned.push_back(ParseWkt(wkt));
    geometries.push_back(owned.back().get());
    values.push_back(value);
  }
  int bands[] = {1};
  // With no options GDAL burns the cells whose centre lies inside a polygon, and shapes are burned
  // in order, so the last one wins where they overlap.
  if (GDALRasterizeGeometries(dataset.get(), 1, bands, static_cast<int>(geometries.size()), geometries.data(),
                              nullptr, nullptr, values.data(), nullptr, nullptr, nullptr) != CE_None)
    throw std::runtime_error("gdal rasterize failed");
  std::vector<std::uint32_t> cells(static_cast<std::size_t>(grid.columns) * grid.rows);
  if (GDALRasterIO(GDALGetRasterBand(dataset.get(), 1), GF_Read, 0, 0, grid.columns, grid.rows, cells.data(),
                   grid.columns, grid.rows, GDT_UInt32, 0, 0) != CE_None)
    throw std::runtime_error("cannot read the burned grid");
  return cells;
}

std::map<std::uint32_t, ZoneCounts> CountBurned(const std::vector<std::uint32_t>& zones,
                                                const std::vector<double>& classes, std::optional<double> noData) {
  std::map<std::uint32_t, ZoneCounts> counts;
  for (std::size_t i = 0; i < zones.size(); ++i) {
    if (zones[i] == 0) continue;
    // The entry appears with the zone's first cell, so a zone that covers no cell is absent from
    // the result rather than present with zero counts.
    ZoneCounts& zone = counts[zones[i]];
    if (noData && classes[i] == *noData)
      ++zone.noData;
    else
      ++zone.classes[static_cast<std::int64_t>(classes[i])];
  }
  return counts;
}

std::map<std::uint32_t, std::vector<std::uint8_t>> GdalBurnEach(
    const TestGrid& grid, const std::vector<std::pair<std::string, std::uint32_t>>& shapes) {
  std::map<std::uint32_t, std::vector<std::pair<std::string, std::uint32_t>>> byValue;
  // Shapes of one value are burned together as 1, so a cell under two of them still counts once,
  // and the later narrowing to bytes loses nothing.
  for (const auto& [wkt, value] : shapes) byValue[value].emplace_back(wkt, 1);
  std::map<std::uint32_t, std::vector<std::uint8_t>> burned;
  for (const auto& [value, own] : byValue) {
    const std::vector<std::uint32_t> cells = GdalBurn(grid, own);
    burned[value].assign(cells.begin(), cells.end());
  }
  return burned;
}

std::map<std::uint32_t, ZoneCounts> CountBurnedEach(const TestGrid& grid,
                                                    const std::vector<std::pair<std::string, std::uint32_t>>& shapes,
                                                    const std::vector<double>& classes, std::optional<double> noData) {
  std::map<std::uint32_t, ZoneCounts> counts;
  for (const auto& [value, cells] : GdalBurnEach(grid, shapes)) {
    std::vector<std::uint32_t> zones(cells.size(), 0);
    for (std::size_t i = 0; i < cells.size(); ++i)
      if (cells[i]) zones[i] = value;
    // The grid holds a single nonzero value, so this adds at most one entry. A cell under zones 1
    // and 2 is counted for both, unlike on a shared grid.
    for (auto& [zone, zoneCounts] : CountBurned(zones, classes, noData)) counts[zone] = zoneCounts;
  }
  return counts;
}

}  // namespace quaro::test
