// Deterministic bench data: an NLCD-like land-cover grid (uint8, the 16
// NLCD classes in patches, about 5 % no data in patches, EPSG:5070, 30 m,
// tiled DEFLATE GeoTIFF) and watershed-like units (Voronoi cells of a
// jittered lattice with jagged, densified edges shared by neighbours) as a
// shapefile with an integer and a text id. The case 1M is a million units
// instead: squares of 20 m, one a cell, each with its own integer id, over
// a 1000 x 1000 grid (250K: the same over 500 x 500).
//
//   quaro_gen <S|M|L|1M|250K|cells> <folder> [units] [seed]
//   quaro_gen impervious <folder> [seed]
//     an impervious-surface grid beside the folder's landcover.tif, on its
//     lattice: whole percentages 0-100 drawn per cell around each class's
//     own level (undeveloped classes 0 in 19 cells of 20), uint8, 255 as no
//     data where the land cover has none and in about 1 % of other cells;
//     for the calibration bench.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <cpl_conv.h>
#include <gdal.h>
#include <geos_c.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

namespace {

// Top left corner of the grid in metres of EPSG:5070. Raster and units both start from it, which
// is what lines them up.
constexpr double kOriginX = -1500000.0;
constexpr double kOriginY = 2400000.0;
constexpr double kCell = 30.0;
// Sixteen entries, so an index masked with 15 is in range. 0 is not among them and stays free to
// mean no data.
constexpr int kClasses[16] = {11, 12, 21, 22, 23, 24, 31, 41, 42, 43, 52, 71, 81, 82, 90, 95};

// The 64-bit finalizer of MurmurHash3. Each step can be undone, so different inputs give different
// outputs; 0 maps to 0. Nearby inputs come out unrelated, which lets callers hash plain counters
// and coordinates.
std::uint64_t Mix(std::uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ULL;
  return x ^ (x >> 33);
}

// Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53, so the result can
// be 0 but never 1.
double Unit(std::uint64_t x) { return static_cast<double>(Mix(x) >> 11) * (1.0 / 9007199254740992.0); }

// Smooth value noise in [0, 1) on a lattice of the given spacing.
double ValueNoise(double x, double y, double spacing, std::uint64_t seed) {
  const double gx = x / spacing, gy = y / spacing;
  const double fx = std::floor(gx), fy = std::floor(gy);
  const double tx = gx - fx, ty = gy - fy;
  // Smoothstep weights: their slope is zero at 0 and 1, so no creases show along lattice lines. tx
  // = 0.25 gives 0.0625 * 2.5 = 0.156.
  const double sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
  // A corner's value comes from its lattice indices and the seed alone, so cells on both sides of
  // a lattice line see the same value, whichever thread computes them. The step through int64
  // keeps the conversion defined for negative indices.
  auto at = [&](double i, double j) {
    return Unit(seed ^ (static_cast<std::uint64_t>(static_cast<std::int64_t>(i)) * 0x9E3779B97F4A7C15ULL) ^
                (static_cast<std::uint64_t>(static_cast<std::int64_t>(j)) * 0xC2B2AE3D27D4EB4FULL));
  };
  const double a = at(fx, fy), b = at(fx + 1, fy), c = at(fx, fy + 1), d = at(fx + 1, fy + 1);
  // Blends along x on both lattice rows, then along y between them: with 0.4 on the upper row, 0.8
  // on the lower and sy = 0.25 the result is 0.5.
  return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// Depends on nothing but cell and seed, so threads may compute cells in any order and a rerun
// gives the same grid.
std::uint8_t LandCover(int column, int row, std::uint64_t seed) {
  const double x = column, y = row;
  // The weights add up to 1, so the sum stays in [0, 1). The coarse field shapes the patches and
  // the finer one frays them; raising the threshold below leaves less no data.
  const double hole = 0.6 * ValueNoise(x, y, 211, seed + 7) + 0.4 * ValueNoise(x, y, 53, seed + 8);
  if (hole > 0.765) return 0;  // no-data patches
  // Class patches: a coarse field picks the class, a finer one breaks edges.
  const double field = 0.75 * ValueNoise(x, y, 97, seed + 1) + 0.25 * ValueNoise(x, y, 17, seed + 2);
  // The broad third field shifts the index by up to 4 either way, so the class mix drifts across
  // the grid. The mask wraps what leaves 0-15: 17.4 becomes 17 and then 1, while -2.3 becomes -2
  // and then 14.
  int index = static_cast<int>(field * 16 + 8 * (ValueNoise(x, y, 401, seed + 3) - 0.5)) & 15;
  // Salt and pepper, as classified imagery has: about one cell in eight
  // takes a neighbouring class.
  const std::uint64_t speckle = Mix(seed ^ (static_cast<std::uint64_t>(row) << 32 | static_cast<std::uint32_t>(column)));
  // The low three bits choose the cell and higher bits the step. The step is 1 to 3, never 0, so a
  // chosen cell does change class.
  if ((speckle & 7) == 0) index = (index + 1 + static_cast<int>((speckle >> 8) % 3)) & 15;
  return static_cast<std::uint8_t>(kClasses[index]);
}

std::string AlbersWkt() {
  OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
  OSRImportFromEPSG(srs, 5070);
  char* wkt = nullptr;
  // OSRExportToWkt allocates the text, so it is copied into the string and then released with
  // CPLFree.
  OSRExportToWkt(srs, &wkt);
  std::string result = wkt;
  CPLFree(wkt);
  OSRRelease(srs);
  return result;
}

// Works in strips of 256 rows, the height of a tile, so each tile is written complete in one go
// and memory stays at one strip whatever the size.
void WriteLandCover(const std::string& path, int size, std::uint64_t seed) {
  const char* options[] = {"TILED=YES", "BLOCKXSIZE=256", "BLOCKYSIZE=256", "COMPRESS=DEFLATE", "BIGTIFF=IF_SAFER",
                           "NUM_THREADS=ALL_CPUS", nullptr};
  GDALDatasetH dataset = GDALCreate(GDALGetDriverByName("GTiff"), path.c_str(), size, size, 1, GDT_Byte,
                                    const_cast<char**>(options));
  if (!dataset) throw std::runtime_error("cannot create " + path);
  double transform[6] = {kOriginX, kCell, 0, kOriginY, 0, -kCell};
  GDALSetGeoTransform(dataset, transform);
  GDALSetProjection(dataset, AlbersWkt().c_str());
  GDALRasterBandH band = GDALGetRasterBand(dataset, 1);
  GDALSetRasterNoDataValue(band, 0);
  // hardware_concurrency may return 0 when the count is unknown; without the max no thread would
  // fill the rows.
  const int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(size) * 256);
  std::uint64_t noData = 0;
  for (int row0 = 0; row0 < size; row0 += 256) {
    const int height = std::min(256, size - row0);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
      pool.emplace_back([&, t] {
        // Thread t takes every threads-th row from t on: of 8 threads, number 3 fills rows 3, 11,
        // 19 and so on. No two write the same row, so the buffer needs no lock.
        for (int r = t; r < height; r += threads)
          for (int c = 0; c < size; ++c) rows[static_cast<std::size_t>(r) * size + c] = LandCover(c, row0 + r, seed);
      });
    // The strip may be counted and written only once all its rows are filled, and the next round
    // reuses the same buffer.
    for (auto& thread : pool) thread.join();
    // Counts only the rows of this strip, as a shorter last strip leaves old rows behind it in the
    // buffer.
    for (std::size_t i = 0; i < static_cast<std::size_t>(height) * size; ++i) noData += rows[i] == 0;
    if (GDALRasterIO(band, GF_Write, 0, row0, size, height, rows.data(), size, height, GDT_Byte, 0, 0) != CE_None)
      throw std::runtime_error("cannot write " + path);
  }
  GDALClose(dataset);
  // The cell count is taken in double: 60000 * 60000 is 3.6 billion, more than an int holds.
  std::printf("land cover %d x %d, no data %.2f %%\n", size, size, 100.0 * noData / (double(size) * size));
}

// A jagged edge from a to b, the same whichever cell draws it: the wiggle
// depends only on the unordered pair of end points.
void JaggedEdge(double ax, double ay, double bx, double by, int pieces, std::vector<double>& xs,
                std::vector<double>& ys) {
  // Ordering the end points first gives both neighbours the same direction, normal and key;
  // otherwise the wiggle would bend the other way for one of them and leave gaps and overlaps.
  bool swapped = std::make_pair(ax, ay) > std::make_pair(bx, by);
  if (swapped) {
    std::swap(ax, bx);
    std::swap(ay, by);
  }
  // End points enter the key in steps of 1/8 m. The differing factors 31 and 17 and the nested Mix
  // keep the two points from cancelling each other out.
  const std::uint64_t key = Mix(static_cast<std::uint64_t>(std::llround(ax * 8)) * 31 +
                                static_cast<std::uint64_t>(std::llround(ay * 8))) ^
                            Mix(static_cast<std::uint64_t>(std::llround(bx * 8)) * 17 +
                                static_cast<std::uint64_t>(std::llround(by * 8)));
  // The end points must differ, as the length divides the normal below.
  const double length = std::hypot(bx - ax, by - ay);
  const double nx = -(by - ay) / length, ny = (bx - ax) / length;
  // The three waves add up to less than 0.92, so a point strays from the straight edge by under
  // 3.7 percent of its length.
  const double amplitude = 0.04 * length;
  std::vector<double> px, py;
  for (int i = 0; i < pieces; ++i) {  // from a, without b
    const double t = static_cast<double>(i) / pieces;
    double wiggle = 0;
    // Each sine is zero at both ends of the edge, so the corners stay put and adjoining edges
    // still meet. Dividing by k makes the finer waves weaker.
    for (int k = 1; k <= 3; ++k) wiggle += (Unit(key + k) - 0.5) * std::sin(M_PI * k * t) / k;
    px.push_back(ax + t * (bx - ax) + nx * amplitude * wiggle);
    py.push_back(ay + t * (by - ay) + ny * amplitude * wiggle);
  }
  if (swapped) {  // walk from the caller's a: b .. reversed, starting at the original a
    // Adds the end the loop left out, which is the caller's a, reverses, and drops the caller's b.
    // With 4 pieces, p0 to p3 become p4, p3, p2, p1: again 4 points, from a and without b.
    px.push_back(bx);
    py.push_back(by);
    std::reverse(px.begin(), px.end());
    std::reverse(py.begin(), py.end());
    px.pop_back();
    py.pop_back();
  }
  // Appends to what the caller has. As b is left out, consecutive edges chain into a ring without
  // doubled corners.
  xs.insert(xs.end(), px.begin(), px.end());
  ys.insert(ys.end(), py.begin(), py.end());
}

// Spreads jittered seeds over the raster's extent, takes their Voronoi cells, clips each to the
// extent and redraws its edges with JaggedEdge before writing it as a feature.
void WriteUnits(const std::string& path, int size, int units, std::uint64_t seed) {
  GEOSContextHandle_t geos = GEOS_init_r();
  const double extent = size * kCell;
  // The count is rounded to a square number: 20000 units give a lattice of 141 and so 19881 seeds.
  const int lattice = std::max(1, static_cast<int>(std::lround(std::sqrt(static_cast<double>(units)))));
  const double step = extent / lattice;
  GEOSCoordSequence* seeds = GEOSCoordSeq_create_r(geos, static_cast<unsigned>(lattice * lattice), 2);
  for (int j = 0; j < lattice; ++j)
    for (int i = 0; i < lattice; ++i) {
      const unsigned n = static_cast<unsigned>(j * lattice + i);
      // Each seed stays between 15 and 85 percent of its lattice square, so neighbouring seeds are
      // at least 0.3 of a step apart and never coincide. The even and odd counters give x and y
      // separate draws.
      const double x = kOriginX + (i + 0.15 + 0.7 * Unit(seed * 131 + n * 2)) * step;
      const double y = kOriginY - extent + (j + 0.15 + 0.7 * Unit(seed * 131 + n * 2 + 1)) * step;
      GEOSCoordSeq_setXY_r(geos, seeds, n, x, y);
    }
  // The line is merely a carrier, as the Voronoi call uses its vertices alone. It takes over the
  // coordinate sequence, so seeds is not destroyed separately.
  GEOSGeometry* points = GEOSGeom_createLineString_r(geos, seeds);
  GEOSGeometry* box = GEOSGeom_createRectangle_r(geos, kOriginX, kOriginY - extent, kOriginX + extent, kOriginY);
  GEOSGeometry* cells = GEOSVoronoiDiagram_r(geos, points, box, 0.0, 0);
  if (!cells) throw std::runtime_error("voronoi failed");

  GDALDriverH driver = GDALGetDriverByName("ESRI Shapefile");
  GDALDatasetH dataset = GDALCreate(driver, path.c_str(), 0, 0, 0, GDT_Unknown, nullptr);
  OGRSpatialReferenceH srs = OSRNewSpatialReference(AlbersWkt().c_str());
  OGRLayerH layer = GDALDatasetCreateLayer(dataset, "units", srs, wkbPolygon, nullptr);
  OGRFieldDefnH id = OGR_Fld_Create("UNIT_ID", OFTInteger);
  OGR_L_CreateField(layer, id, TRUE);
  // The layer keeps its own copy of the definition, so this one can go at once.
  OGR_Fld_Destroy(id);
  OGRFieldDefnH name = OGR_Fld_Create("UNIT_NAME", OFTString);
  OGR_Fld_SetWidth(name, 12);
  OGR_L_CreateField(layer, name, TRUE);
  OGR_Fld_Destroy(name);
  if (OGR_L_StartTransaction(layer) != OGRERR_NONE) throw std::runtime_error("cannot write " + path);

  const int count = GEOSGetNumGeometries_r(geos, cells);
  std::uint64_t vertices = 0;
  std::vector<double> xs, ys;
  for (int k = 0; k < count; ++k) {
    // The diagram can reach beyond the box, so border cells are cut back to the raster's extent.
    // The intersection is a new geometry to destroy, while the cell itself stays owned by the
    // diagram.
    GEOSGeometry* clipped = GEOSIntersection_r(geos, GEOSGetGeometryN_r(geos, cells, k), box);
    // What is not a single polygon is left out. Its k is still used up, so UNIT_ID then has a gap.
    if (!clipped || GEOSGeomTypeId_r(geos, clipped) != GEOS_POLYGON) {
      if (clipped) GEOSGeom_destroy_r(geos, clipped);
      continue;
    }
    const GEOSCoordSequence* ring = GEOSGeom_getCoordSeq_r(geos, GEOSGetExteriorRing_r(geos, clipped));
    unsigned n = 0;
    GEOSCoordSeq_getSize_r(geos, ring, &n);
    xs.clear();
    ys.clear();
    // As many pieces on every edge, so that both cells that share an edge
    // draw it through the same points (about 200 vertices a cell).
    constexpr int pieces = 32;
    // The ring repeats its first point at the end, so n points make n - 1 edges. A six-sided cell
    // has 7 points and 6 edges, and comes out with 6 * 32 + 1 = 193 vertices.
    for (unsigned i = 0; i + 1 < n; ++i) {
      double ax, ay, bx, by;
      GEOSCoordSeq_getXY_r(geos, ring, i, &ax, &ay);
      GEOSCoordSeq_getXY_r(geos, ring, i + 1, &bx, &by);
      JaggedEdge(ax, ay, bx, by, pieces, xs, ys);
    }
    // The ring is borrowed from the clipped polygon, so that may go only after the last edge is
    // read.
    GEOSGeom_destroy_r(geos, clipped);
    OGRGeometryH linear = OGR_G_CreateGeometry(wkbLinearRing);
    for (std::size_t i = 0; i < xs.size(); ++i) OGR_G_AddPoint_2D(linear, xs[i], ys[i]);
    // JaggedEdge leaves out each edge's end, so the first point is repeated here to close the
    // ring.
    OGR_G_AddPoint_2D(linear, xs[0], ys[0]);
    vertices += xs.size() + 1;
    OGRGeometryH polygon = OGR_G_CreateGeometry(wkbPolygon);
    // The Directly calls hand over ownership: ring to polygon here, polygon to feature below.
    // Destroying the feature therefore frees all three.
    OGR_G_AddGeometryDirectly(polygon, linear);
    OGRFeatureH feature = OGR_F_Create(OGR_L_GetLayerDefn(layer));
    OGR_F_SetFieldInteger(feature, 0, k + 1);
    // Padded to six digits, so the text ids sort like the numbers up to 999999: k = 41 gives
    // W000042.
    char text[16];
    std::snprintf(text, sizeof text, "W%06d", k + 1);
    OGR_F_SetFieldString(feature, 1, text);
    OGR_F_SetGeometryDirectly(feature, polygon);
    if (OGR_L_CreateFeature(layer, feature) != OGRERR_NONE) throw std::runtime_error("cannot write " + path);
    OGR_F_Destroy(feature);
  }
  if (OGR_L_CommitTransaction(layer) != OGRERR_NONE) throw std::runtime_error("cannot write " + path);
  GDALClose(dataset);
  OSRRelease(srs);
  // The geometries must go before the context they were made in is finished.
  GEOSGeom_destroy_r(geos, cells);
  GEOSGeom_destroy_r(geos, box);
  GEOSGeom_destroy_r(geos, points);
  GEOS_finish_r(geos);
  std::printf("units %d, %.0f vertices each on average\n", count, static_cast<double>(vertices) / std::max(1, count));
}

// A square of 20 m around the centre of every cell, each its own unit:
// the per-unit costs of a run without any geometry work to speak of.
void WriteSquares(const std::string& path, int size) {
  GDALDriverH driver = GDALGetDriverByName("ESRI Shapefile");
  GDALDatasetH dataset = GDALCreate(driver, path.c_str(), 0, 0, 0, GDT_Unknown, nullptr);
  if (!dataset) throw std::runtime_error("cannot create " + path);
  OGRSpatialReferenceH srs = OSRNewSpatialReference(AlbersWkt().c_str());
  OGRLayerH layer = GDALDatasetCreateLayer(dataset, "units", srs, wkbPolygon, nullptr);
  OGRFieldDefnH id = OGR_Fld_Create("UNIT_ID", OFTInteger);
  OGR_L_CreateField(layer, id, TRUE);
  OGR_Fld_Destroy(id);
  // Half a side of 10 m leaves 5 m to the edges of the 30 m cell, so each square lies in one cell
  // alone and covers 400 / 900 of it.
  constexpr double kHalf = 10.0;
  for (int row = 0; row < size; ++row)
    for (int column = 0; column < size; ++column) {
      const double x = kOriginX + (column + 0.5) * kCell, y = kOriginY - (row + 0.5) * kCell;
      OGRGeometryH ring = OGR_G_CreateGeometry(wkbLinearRing);
      // Left bottom, left top, right top, right bottom and back to the start: clockwise, as
      // shapefiles store outer rings.
      OGR_G_AddPoint_2D(ring, x - kHalf, y - kHalf);
      OGR_G_AddPoint_2D(ring, x - kHalf, y + kHalf);
      OGR_G_AddPoint_2D(ring, x + kHalf, y + kHalf);
      OGR_G_AddPoint_2D(ring, x + kHalf, y - kHalf);
      OGR_G_AddPoint_2D(ring, x - kHalf, y - kHalf);
      OGRGeometryH polygon = OGR_G_CreateGeometry(wkbPolygon);
      OGR_G_AddGeometryDirectly(polygon, ring);
      OGRFeatureH feature = OGR_F_Create(OGR_L_GetLayerDefn(layer));
      // Numbers the cells row by row from 1: with 1000 columns, row 2 and column 5 give 2006.
      OGR_F_SetFieldInteger(feature, 0, row * size + column + 1);
      OGR_F_SetGeometryDirectly(feature, polygon);
      if (OGR_L_CreateFeature(layer, feature) != OGRERR_NONE) throw std::runtime_error("cannot write " + path);
      OGR_F_Destroy(feature);
    }
  GDALClose(dataset);
  OSRRelease(srs);
  std::printf("units %d, squares of %.0f m\n", size * size, 2 * kHalf);
}

// The class's typical imperviousness and how far cells stray from it.
void ClassLevel(int value, double& level, double& spread) {
  // Classes not listed, water and forest among them, share the default of level 0. Impervious
  // treats all levels below 5 as undeveloped, which here also takes in 31 and 82.
  switch (value) {
    case 21: level = 12, spread = 10; return;
    case 22: level = 35, spread = 15; return;
    case 23: level = 65, spread = 15; return;
    case 24: level = 88, spread = 10; return;
    case 31: level = 3, spread = 4; return;
    case 82: level = 1, spread = 2; return;
    default: level = 0, spread = 1; return;
  }
}

std::uint8_t Impervious(std::uint8_t landCover, int column, int row, std::uint64_t seed) {
  // The constant sets these draws apart from the speckle in LandCover, which hashes the same cell
  // and, by default, the same seed.
  const std::uint64_t draw = Mix(seed ^ 0x5bd1e995ULL ^ (static_cast<std::uint64_t>(row) << 32 | static_cast<std::uint32_t>(column)));
  // 255 lies outside the 0-100 of real values, so it cannot be mistaken for a percentage.
  if (landCover == 0 || draw % 100 == 0) return 255;
  double level = 0, spread = 0;
  ClassLevel(landCover, level, spread);
  // Undeveloped land is bare of impervious surface but for a road here and there.
  if (level < 5 && (draw >> 8) % 20 != 0) return 0;
  // A sum of three uniforms: a bell around the level, cut to 0-100.
  const double bell = (Unit(draw) + Unit(draw + 1) + Unit(draw + 2)) / 1.5 - 1;
  // The bell lies in [-1, 1), so a value strays from its level by at most 1.7 spreads. Level 35,
  // spread 15 and bell 0.4 give 45.2 and so 45; level 88, spread 10 and bell 0.8 give 101.6, cut
  // to 100. The bounds are long to match lround's result.
  return static_cast<std::uint8_t>(std::clamp(std::lround(level + 1.7 * spread * bell), 0L, 100L));
}

// Needs the landcover.tif of an earlier run in the same folder and takes size, geotransform and
// projection from it, so cell (c, r) means the same place in both grids.
void WriteImpervious(const std::string& folder, std::uint64_t seed) {
  GDALDatasetH source = GDALOpen((folder + "/landcover.tif").c_str(), GA_ReadOnly);
  if (!source) throw std::runtime_error("cannot open " + folder + "/landcover.tif");
  const int columns = GDALGetRasterXSize(source), rows = GDALGetRasterYSize(source);
  const std::string path = folder + "/impervious.tif";
  const char* options[] = {"TILED=YES", "BLOCKXSIZE=256", "BLOCKYSIZE=256", "COMPRESS=DEFLATE", "BIGTIFF=IF_SAFER",
                           "NUM_THREADS=ALL_CPUS", nullptr};
  GDALDatasetH dataset = GDALCreate(GDALGetDriverByName("GTiff"), path.c_str(), columns, rows, 1, GDT_Byte,
                                    const_cast<char**>(options));
  if (!dataset) throw std::runtime_error("cannot create " + path);
  double transform[6];
  GDALGetGeoTransform(source, transform);
  GDALSetGeoTransform(dataset, transform);
  GDALSetProjection(dataset, GDALGetProjectionRef(source));
  GDALRasterBandH band = GDALGetRasterBand(dataset, 1);
  GDALSetRasterNoDataValue(band, 255);
  // One strip of each grid. The second buffer takes its size from the first, so classes must be
  // declared before values.
  std::vector<std::uint8_t> classes(static_cast<std::size_t>(columns) * 256), values(classes.size());
  for (int row0 = 0; row0 < rows; row0 += 256) {
    const int height = std::min(256, rows - row0);
    if (GDALRasterIO(GDALGetRasterBand(source, 1), GF_Read, 0, row0, columns, height, classes.data(), columns, height,
                     GDT_Byte, 0, 0) != CE_None)
      throw std::runtime_error("cannot read the land cover");
    for (int r = 0; r < height; ++r)
      for (int c = 0; c < columns; ++c) {
        const std::size_t i = static_cast<std::size_t>(r) * columns + c;
        // Passes the row within the grid, not within the strip; with r alone the same draws would
        // repeat every 256 rows.
        values[i] = Impervious(classes[i], c, row0 + r, seed);
      }
    if (GDALRasterIO(band, GF_Write, 0, row0, columns, height, values.data(), columns, height, GDT_Byte, 0, 0) != CE_None)
      throw std::runtime_error("cannot write " + path);
  }
  GDALClose(dataset);
  GDALClose(source);
  std::printf("impervious %d x %d\n", columns, rows);
}

}  // namespace

int main(int argc, char** argv) {
  // Handled first because its arguments differ: the one after the folder is the seed here, but the
  // number of units in the other form.
  if (argc >= 3 && std::string(argv[1]) == "impervious") {
    GDALAllRegister();
    try {
      WriteImpervious(argv[2], argc > 3 ? std::stoull(argv[3]) : 2026);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "quaro_gen: %s\n", error.what());
      return 1;
    }
    return 0;
  }
  if (argc < 3) {
    std::fprintf(stderr, "usage: quaro_gen <S|M|L|1M|250K|cells> <folder> [units] [seed]\n       quaro_gen impervious <folder> [seed]\n");
    return 2;
  }
  const std::string size = argv[1];
  const bool squares = size == "1M" || size == "250K";
  // The number of cells along one side. Any other word is read as that number itself, so 4500
  // gives a 4500 x 4500 grid.
  const int cells = size == "S"    ? 4000
                    : size == "M"  ? 20000
                    : size == "L"  ? 60000
                    : size == "1M" ? 1000
                    : size == "250K" ? 500
                                     : std::stoi(size);
  // The square cases do not use this number, yet it must be given to pass a seed, since the
  // arguments go by position.
  const int units = argc > 3 ? std::stoi(argv[3]) : 20000;
  const std::uint64_t seed = argc > 4 ? std::stoull(argv[4]) : 2026;
  const std::string folder = argv[2];
  GDALAllRegister();
  try {
    // Both files get the same cell count, which the unit writers turn into the raster's extent, so
    // the units cover just the grid written here.
    WriteLandCover(folder + "/landcover.tif", cells, seed);
    if (squares) {
      WriteSquares(folder + "/units.shp", cells);
    } else {
      WriteUnits(folder + "/units.shp", cells, units, seed);
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "quaro_gen: %s\n", error.what());
    return 1;
  }
  return 0;
}
