// The exactness goals of the fraction pass, measured against OGR (GEOS):
//
//   quaro_fraction_check sums <raster> <units.shp> <field> <threads>
//       per unit wholly inside the grid, the sum of its cells' fractions
//       (classes and no data) against its polygons' OGR area / cell area
//   quaro_fraction_check cells
//       on a 96 x 96 grid of 30 m cells, jagged, holed and multipart units:
//       every cell's fraction against the OGR intersection of the cell's
//       square with the unit
//
// Each prints the largest relative (sums) or absolute (cells) difference.

#include <gdal.h>
#include <ogr_api.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/gdal/raster/class_window_reader.h"
#include "host/gdal/raster/gdal_raster_dataset.h"
#include "host/gdal/raster/wkb_rings.h"
#include "tabulation/cell_coverage.h"
#include "tabulation/fraction_tabulator.h"

namespace {

using quaro::tabulation::Grid;
using quaro::tabulation::ZonePolygons;

// unique_ptr skips the deleter for a null handle, so a geometry call that yields nothing can be
// wrapped and tested like any other.
struct GeometryDeleter {
  void operator()(OGRGeometryH geometry) const { OGR_G_DestroyGeometry(geometry); }
};
using GeometryPtr = std::unique_ptr<std::remove_pointer_t<OGRGeometryH>, GeometryDeleter>;

// The buffer gets its size from OGR before the export fills it, as the export call checks no
// length itself. wkbNDR asks for little-endian bytes.
std::vector<std::uint8_t> WkbOf(OGRGeometryH geometry) {
  std::vector<std::uint8_t> wkb(static_cast<std::size_t>(OGR_G_WkbSize(geometry)));
  OGR_G_ExportToWkb(geometry, wkbNDR, wkb.data());
  return wkb;
}

// Gathers area, shapes and an inside flag per key in one pass over the layer, then runs the
// tabulator once over all zones. A key may span several features: their areas add up and their
// shapes go to one zone.
int Sums(const std::string& raster, const std::string& shapefile, const std::string& field, int threads) {
  quaro::host::gdal::GdalRasterDataset dataset(raster);
  const Grid grid = dataset.GetGrid();
  GDALDatasetH units = GDALOpenEx(shapefile.c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr);
  if (!units) throw std::runtime_error("cannot open " + shapefile);
  OGRLayerH layer = GDALDatasetGetLayer(units, 0);
  const int index = OGR_FD_GetFieldIndex(OGR_L_GetLayerDefn(layer), field.c_str());
  // Zones in ascending key order, as the host numbers them.
  std::map<long long, std::vector<std::vector<std::uint8_t>>> byKey;
  std::map<long long, double> area;
  std::map<long long, bool> inside;
  OGRFeatureH feature;
  while ((feature = OGR_L_GetNextFeature(layer)) != nullptr) {
    OGRGeometryH geometry = OGR_F_GetGeometryRef(feature);
    const long long key = OGR_F_GetFieldAsInteger64(feature, index);
    OGREnvelope e;
    OGR_G_GetEnvelope(geometry, &e);
    // originY is the top edge and rows run downwards, so the lower bound is originY minus the
    // grid's height. An envelope that just touches an edge still counts as within.
    const bool within = e.MinX >= grid.originX && e.MaxX <= grid.originX + grid.columns * grid.cellWidth &&
                        e.MaxY <= grid.originY && e.MinY >= grid.originY - grid.rows * grid.cellHeight;
    // try_emplace sets true only at a key's first feature and leaves a later value alone, so one
    // feature outside marks the whole key: within, outside, within ends as false.
    inside.try_emplace(key, true).first->second &= within;
    area[key] += OGR_G_Area(geometry);
    // The geometry belongs to the feature, which is destroyed next, so its bytes are copied out
    // here.
    byKey[key].push_back(WkbOf(geometry));
    OGR_F_Destroy(feature);
  }
  GDALClose(units);
  ZonePolygons zones;
  zones.grid = grid;
  std::vector<long long> keys;
  for (const auto& [key, shapes] : byKey) {
    // keys.size() is the zone number of the key about to be pushed, so it must be read before the
    // push_back. Keys 4, 9 and 15 become zones 0, 1 and 2, and keys[zone] leads back.
    for (const auto& wkb : shapes) quaro::host::gdal::AppendWkbPolygons(wkb, static_cast<std::uint32_t>(keys.size()), zones);
    keys.push_back(key);
  }
  const quaro::tabulation::ClassRasterInfo info{quaro::host::gdal::ClassWindowReader::Opener(raster), grid,
                                                dataset.BlockWidth(), dataset.BlockHeight(), dataset.NoDataValue()};
  const auto weights = quaro::tabulation::WeighZoneClasses(zones, keys.size(), info, {threads, {0, 0}}, nullptr);
  double worst = 0;
  std::size_t checked = 0;
  for (std::size_t zone = 0; zone < keys.size(); ++zone) {
    // The OGR area of a unit that crosses the grid's edge includes land without cells, so its sum
    // could not match.
    if (!inside[keys[zone]]) continue;
    // Area in units of cells: 90000 square metres over 30 m cells make 100. No-data weight is
    // added to the classified weight below because the polygon's area covers both.
    const double expected = area[keys[zone]] / grid.CellArea();
    const double got = weights.ClassifiedWeight(zone) + weights.noData[zone];
    worst = std::max(worst, std::fabs(got - expected) / expected);
    ++checked;
  }
  std::printf("units_inside=%zu of %zu worst_relative=%.3g\n", checked, keys.size(), worst);
  return 0;
}

// A ring of n points around (cx, cy), its radius wavering between r and R.
std::string StarRing(double cx, double cy, double r, double R, int n, double turn) {
  std::string text = "(";
  // Runs to n inclusive, giving n + 1 points. The last has j = 0 and so prints the very text of
  // the first, which closes the ring exactly.
  for (int i = 0; i <= n; ++i) {
    const int j = i % n;  // the last point closes the ring
    const double angle = 2 * M_PI * j / n + turn;
    // Even points lie near R and odd ones near r, each shifted by up to 13 percent: with R = 290
    // the even radii stay between about 252 and 328.
    const double radius = (j % 2 ? r : R) * (1 + 0.13 * std::sin(7.3 * j));
    char point[64];
    std::snprintf(point, sizeof point, "%s%.6f %.6f", i ? "," : "", cx + radius * std::cos(angle),
                  cy + radius * std::sin(angle));
    text += point;
  }
  return text + ")";
}

// Builds twelve units as WKT, then takes each alone through both routes: the fraction pass over
// the whole grid, and an OGR intersection cell by cell.
int Cells() {
  const Grid grid{500000.0, 4000000.0, 30, 30, 96, 96};
  const double x0 = grid.originX, y0 = grid.originY;
  // Grid position to map coordinates, rows counting downwards. Fractions are allowed: column 12,
  // row 12 gives 500360, 3999640.
  auto at = [&](double column, double row) { return std::pair{x0 + column * 30, y0 - row * 30}; };
  std::vector<std::string> units;
  for (int k = 0; k < 12; ++k) {
    // Four units a row in three rows: k = 5 sits at column 35.3, row 41.1. The uneven steps keep
    // centres off a common position within their cells.
    const auto [cx, cy] = at(12 + (k % 4) * 23.3, 12 + (k / 4) * 29.1);
    const std::string outer = StarRing(cx, cy, 60 + 17 * k, 290 + 9 * k, 40 + 26 * k, 0.1 * k);
    // The hole must stay inside the outer ring. For k = 0 it reaches at most about 39 m from the
    // centre (27 * 1.13 plus the shift), while the outer ring keeps beyond 52 m.
    const std::string hole = StarRing(cx + 7, cy - 5, 10, 0.45 * (60 + 17 * k), 9 + k, 0.3);
    // The literal already opens the outer ring, so substr(1) drops that ring's own parenthesis.
    // The last one here closes the first polygon only; the multipolygon stays open for the parts
    // in "more".
    std::string wkt = "MULTIPOLYGON(((" + outer.substr(1) + "," + hole + ")";
    // A small part apart, narrower than a cell, and one smaller than a cell.
    const auto [sx, sy] = at(3 + 7.1 * k, 93.37);
    char more[256];
    std::snprintf(more, sizeof more, ",((%.3f %.3f,%.3f %.3f,%.3f %.3f,%.3f %.3f)),((%.3f %.3f,%.3f %.3f,%.3f %.3f,%.3f %.3f)))",
                  sx, sy, sx + 150, sy + 40, sx + 152, sy + 33, sx, sy, sx + 3, sy - 40, sx + 21, sy - 44, sx + 9, sy - 57,
                  sx + 3, sy - 40);
    units.push_back(wkt + more);
  }
  double worst = 0;
  std::size_t compared = 0;
  const quaro::tabulation::PixelTransform toPixels(grid);
  for (const std::string& wkt : units) {
    OGRGeometryH raw = nullptr;
    // OGR moves this pointer along as it parses, so it gets a pointer of its own and the string
    // stays whole for the error message.
    char* text = const_cast<char*>(wkt.c_str());
    if (OGR_G_CreateFromWkt(&text, nullptr, &raw) != OGRERR_NONE) throw std::runtime_error("bad WKT " + wkt);
    GeometryPtr unit(raw);
    ZonePolygons zones;
    zones.grid = grid;
    quaro::host::gdal::AppendWkbPolygons(WkbOf(unit.get()), 0, zones);
    std::vector<double> fractions(static_cast<std::size_t>(grid.CellCount()), 0.0);
    // The window is the whole grid, so part and fractions share one row-major index.
    const quaro::tabulation::Window window{0, 0, grid.rows, grid.columns};
    quaro::tabulation::PixelPolygon pixels;
    for (std::size_t p = 0; p < zones.polygons.size(); ++p) {
      pixels.Assign(zones, p, toPixels);
      const std::vector<double> part = quaro::tabulation::CoverageFractions(pixels, window);
      // The parts of a unit do not overlap, so a cell's shares from several parts simply add up.
      for (std::size_t i = 0; i < part.size(); ++i) fractions[i] += part[i];
    }
    for (int row = 0; row < grid.rows; ++row)
      for (int column = 0; column < grid.columns; ++column) {
        const auto [cx, cy] = at(column, row);
        char square[256];
        std::snprintf(square, sizeof square, "POLYGON((%.3f %.3f,%.3f %.3f,%.3f %.3f,%.3f %.3f,%.3f %.3f))", cx, cy,
                      cx + 30, cy, cx + 30, cy - 30, cx, cy - 30, cx, cy);
        char* squareText = square;
        OGRGeometryH cellRaw = nullptr;
        OGR_G_CreateFromWkt(&squareText, nullptr, &cellRaw);
        GeometryPtr cell(cellRaw);
        GeometryPtr common(OGR_G_Intersection(unit.get(), cell.get()));
        // A unit that only touches the cell yields a point or a line, which counts as 0 like no
        // result at all. 900 is the cell's area, 30 * 30.
        const double exact = common && OGR_G_GetDimension(common.get()) == 2 ? OGR_G_Area(common.get()) / 900 : 0;
        worst = std::max(worst, std::fabs(exact - fractions[static_cast<std::size_t>(row * grid.columns + column)]));
        ++compared;
      }
  }
  // Twelve units over 9216 cells each make 110592 comparisons.
  std::printf("units=%zu cells_compared=%zu worst_absolute=%.3g\n", units.size(), compared, worst);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  GDALAllRegister();
  const std::string mode = argc > 1 ? argv[1] : "";
  try {
    // Both modes need their exact argument count, or the usage text follows with exit code 2. A
    // thread count that is no number throws in stoi and ends in the handler below with code 1.
    if (mode == "sums" && argc == 6) return Sums(argv[2], argv[3], argv[4], std::stoi(argv[5]));
    if (mode == "cells" && argc == 2) return Cells();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "quaro_fraction_check: %s\n", error.what());
    return 1;
  }
  std::fprintf(stderr,
               "usage: quaro_fraction_check sums <raster> <units.shp> <field> <threads>\n"
               "       quaro_fraction_check cells\n");
  return 2;
}
