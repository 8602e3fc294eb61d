// Grids whose files store their rows from the south edge up (a positive y
// resolution) or their columns from the east: the same cells as the
// north-up fixture, so every pass must give what GDAL's rasterizer and
// plain counting give on the north-up cells, and what the north-up file
// gives by fractions and for no data. Rotated grids are refused.

#include <gdal.h>
#include <gtest/gtest.h>
#include <ogr_api.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>

#include "fake_workspaces.h"
#include "host/gdal/gdal_handles.h"
#include "host/gdal/raster/gdal_raster.h"
#include "raster_oracle.h"
#include "support/temp_dir.h"
#include "util/error.h"

namespace quaro::test {
namespace {

using host::FieldType;
using host::Value;

// How a file orders its cells; with both flags false it would be the plain north-up order.
struct Layout {
  const char* name;
  bool rowsFromSouth, columnsFromEast;
};

const Layout kLayouts[] = {{"RowsFromTheSouth", true, false},
                           {"ColumnsFromTheEast", false, true},
                           {"BothTurned", true, true}};

// cells: north row first, west column first. The file holds them in the
// layout's order, its geotransform saying so.
void WriteStored(const std::string& path, const TestGrid& grid, const std::vector<double>& cells, double noData,
                 int gdalType, const Layout& layout, int blockSize) {
  // The GTiff driver can't be looked up before the drivers are registered.
  GDALAllRegister();
  // Tiles are multiples of 16 cells; other blocks are strips of that many rows.
  const std::string block = std::to_string(blockSize);
  const std::string xs = "BLOCKXSIZE=" + block, ys = "BLOCKYSIZE=" + block;
  const bool tiled = blockSize % 16 == 0;
  // GDAL reads the options up to the first null. For strips the third entry is already null and
  // ends the list: a block size of 10 gives TILED=NO and BLOCKYSIZE=10, with no block width.
  const char* options[] = {tiled ? "TILED=YES" : "TILED=NO", ys.c_str(), tiled ? xs.c_str() : nullptr, nullptr};
  host::gdal::GdalDatasetPtr dataset(GDALCreate(GDALGetDriverByName("GTiff"), path.c_str(), grid.columns, grid.rows, 1,
                                                static_cast<GDALDataType>(gdalType), const_cast<char**>(options)));
  // A failed ASSERT leaves only this helper; the calling test goes on, with the failure recorded.
  ASSERT_NE(dataset, nullptr);
  // A turned axis starts at the opposite edge and steps back with the other sign. With 40 x 30
  // cells of 2 from 1000, 2000, the east edge is 1080 and the south edge 1940.
  const double east = grid.originX + grid.columns * grid.cell, south = grid.originY - grid.rows * grid.cell;
  double transform[6] = {layout.columnsFromEast ? east : grid.originX, layout.columnsFromEast ? -grid.cell : grid.cell,
                         0, layout.rowsFromSouth ? south : grid.originY, 0,
                         layout.rowsFromSouth ? grid.cell : -grid.cell};
  GDALSetGeoTransform(dataset.get(), transform);
  host::gdal::OgrSrsPtr srs(OSRNewSpatialReference(nullptr));
  OSRImportFromEPSG(srs.get(), 5070);
  char* wkt = nullptr;
  OSRExportToWkt(srs.get(), &wkt);
  GDALSetProjection(dataset.get(), wkt);
  // OSRExportToWkt allocates the text and leaves it to the caller to free; the dataset keeps its
  // own copy.
  CPLFree(wkt);
  GDALRasterBandH band = GDALGetRasterBand(dataset.get(), 1);
  GDALSetRasterNoDataValue(band, noData);
  std::vector<double> stored(cells.size());
  for (int r = 0; r < grid.rows; ++r)
    for (int c = 0; c < grid.columns; ++c) {
      // Mirrors the index along each turned axis: of 30 rows, north row 4 is stored as row 25, and
      // of 40 columns, west column 6 as column 33. The geotransform puts them back in the same
      // place on the ground.
      const int fileRow = layout.rowsFromSouth ? grid.rows - 1 - r : r;
      const int fileColumn = layout.columnsFromEast ? grid.columns - 1 - c : c;
      stored[static_cast<std::size_t>(fileRow) * grid.columns + fileColumn] =
          cells[static_cast<std::size_t>(r) * grid.columns + c];
    }
  ASSERT_EQ(GDALRasterIO(band, GF_Write, 0, 0, grid.columns, grid.rows, stored.data(), grid.columns, grid.rows,
                         GDT_Float64, 0, 0),
            CE_None);
}

// Units over the whole grid, some on the edges, one across the no-data patches.
std::vector<TestFeature> Units() {
  // Unit 1 encloses the northern no-data patch, and unit 4 has one part in the northwest corner of
  // the grid and one in the southeast, where a mirrored index that is off by one would show.
  return {{Value(std::int64_t{1}), "POLYGON((1001 1999,1031.3 1999,1031.3 1970.5,1001 1970.5,1001 1999))"},
          {Value(std::int64_t{2}), "POLYGON((1003.7 1942.2,1077.9 1948.1,1061.3 1966.6,1003.7 1942.2))"},
          {Value(std::int64_t{3}), "POLYGON((1012.1 1989.9,1079.9 1988.3,1075.5 1945.2,1012.1 1989.9))"},
          {Value(std::int64_t{4}), "MULTIPOLYGON(((1000 2000,1006 2000,1006 1994,1000 2000)),"
                                   "((1074 1946,1080 1940,1080 1946,1074 1946)))"}};
}

// Row id -> class value -> area, -1 for no data; and the zones touching no data.
struct Figures {
  std::map<std::int64_t, std::map<std::int64_t, double>> areas;
  std::set<std::int64_t> touching;
  // Compares the areas exactly. That suits counted cells, whose areas are whole multiples of 4,
  // but not fractions, which the test compares within a tolerance.
  bool operator==(const Figures&) const = default;
};

// Builds everything anew on each call, the directory for the zones included, so the runs on the
// turned and the north-up file share no state.
Figures Tabulate(const std::string& path, bool fractions, int threads, int rows, int columns) {
  auto classes = host::gdal::OpenGdalRaster(path);
  RecordingWorkspaces workspaces;
  auto analysis = host::gdal::MakeGdalRasterAnalysis(workspaces, {threads, rows, columns});
  // The environment comes from the raster being read, so a turned file must describe itself with a
  // normal extent and cell size for the zones to fit.
  analysis->SetEnvironment({classes->Extent(), classes->CellSizeX(), classes->GetSpatialReference()});
  host::FeatureDescription features;
  features.featureClass = MakeUnits(Units(), FieldType::Integer);
  features.valueField = "UNIT";
  features.fractions = fractions;
  TempDir dir;
  auto zones = analysis->FeaturesToRaster(features, dir.path().string(), "tmpZone", host::NoProgress());
  const host::TabulationResult result = analysis->Tabulate(
      *zones, "Value", *classes, {.zonesTouchingNoData = true, .fractions = fractions}, host::NoProgress());
  // Reads the table as class areas: fields from 2 on, the class number after six characters of the
  // name, zeros left out to match the counted figures.
  Figures figures;
  for (auto cursor = result.table->Search(); const host::Row* row = cursor->Next();)
    for (int f = 2; f < result.table->FieldCount(); ++f)
      if (const double area = std::get<double>(row->Get(f)); area > 0)
        figures.areas[row->Oid()][std::stoll(result.table->Field(f).name.substr(6))] = area;
  // Cells without data become an area under -1, so that one comparison covers them too: 5 cells of
  // 2 x 2 give 20.
  for (const auto& [zone, cells] : result.noDataCells) figures.areas[zone][-1] = static_cast<double>(cells) * 4;
  figures.touching.insert(result.zonesTouchingNoData.begin(), result.zonesTouchingNoData.end());
  return figures;
}

// GDAL's rasterizer on the north-up grid, each unit alone (units 1 to 3
// overlap, and each counts its own cells), and plain counting: cells x 4 m2.
Figures CountedByGdal(const TestGrid& grid, const std::vector<double>& cells, double noData) {
  std::vector<std::pair<std::string, std::uint32_t>> shapes;
  for (const TestFeature& unit : Units())
    shapes.emplace_back(unit.wkt, static_cast<std::uint32_t>(std::get<std::int64_t>(unit.key)));
  // Only the areas are filled in; touching stays empty, so this result is to be compared by its
  // areas and not as a whole.
  Figures figures;
  for (const auto& [zone, counts] : CountBurnedEach(grid, shapes, cells, noData)) {
    for (const auto& [value, n] : counts.classes) figures.areas[zone][value] = static_cast<double>(n) * 4;
    // A zone without such cells gets no -1 entry at all, since an entry of 0 would make the maps
    // unequal.
    if (counts.noData) figures.areas[zone][-1] = static_cast<double>(counts.noData) * 4;
  }
  return figures;
}

// One way of storing and reading the grid: cell type and block size shape the turned file, the
// other three numbers the analysis.
struct Reading {
  const char* name;
  int gdalType, blockSize, threads, rows, columns;
};

// Blocks that divide the grid's 30 rows (strips of 10) and those that
// don't (tiles of 16: the windows of a turned file straddle its blocks),
// bytes and 16-bit cells, whole-block and tiny windows.
const Reading kReadings[] = {
    {"BytesWholeBlocks", GDT_Byte, 16, 1, 0, 0},     {"BytesStripsOfTen", GDT_Byte, 10, 3, 10, 40},
    {"BytesTinyWindows", GDT_Byte, 16, 3, 3, 5},     {"SixteenBitWholeBlocks", GDT_UInt16, 16, 2, 0, 0},
    {"SixteenBitRowWindows", GDT_UInt16, 16, 4, 1, 7},
};

// GoogleTest finds these overloads by the argument's type; without them it would print a failing
// parameter as raw bytes.
void PrintTo(const Layout& layout, std::ostream* out) { *out << layout.name; }
void PrintTo(const Reading& reading, std::ostream* out) { *out << reading.name; }

// Combines every layout with every reading, 3 x 5 = 15 runs.
class TurnedGrid : public ::testing::TestWithParam<std::tuple<Layout, Reading>> {};

// Checks centres against an independent count and against the north-up file, then fractions
// against the north-up file alone, as the count knows only whole cells.
TEST_P(TurnedGrid, EveryCellCountsWhereItLiesByBothRules) {
  const auto& [layout, reading] = GetParam();
  TestGrid grid;
  TempDir dir;
  std::vector<double> cells = PatchyClasses(grid);
  const double noData = reading.gdalType == GDT_Byte ? 0 : 65535;
  // The factor takes classes of 7 and more beyond a byte, 11 becoming 407, so a reader that cut
  // cells to 8 bits would be caught. Zeros become 65535, which no scaled byte class reaches (255 x
  // 37 = 9435).
  if (reading.gdalType != GDT_Byte)
    for (double& v : cells) v = v == 0 ? noData : v * 37;
  const std::string northUp = (dir / "north_up.tif").string(), turned = (dir / "turned.tif").string();
  WriteClassRaster(northUp, grid, cells, noData, reading.gdalType);
  WriteStored(turned, grid, cells, noData, reading.gdalType, layout, reading.blockSize);

  auto described = host::gdal::OpenGdalRaster(turned);
  // The turned file must report the same edges as the north-up one, with west below east and south
  // below north, though its own origin lies in another corner.
  EXPECT_EQ(described->Extent(), host::gdal::OpenGdalRaster(northUp)->Extent());
  // The cell height is a size and stays positive whichever sign the file's y step has.
  EXPECT_EQ(described->CellSizeY(), grid.cell);

  const Figures byCentres = Tabulate(turned, false, reading.threads, reading.rows, reading.columns);
  EXPECT_EQ(byCentres.areas, CountedByGdal(grid, cells, noData).areas);
  // Compares whole Figures, so the zones touching no data are checked here, which the count above
  // leaves out.
  EXPECT_EQ(byCentres, Tabulate(northUp, false, reading.threads, reading.rows, reading.columns));
  const Figures byFractions = Tabulate(turned, true, reading.threads, reading.rows, reading.columns);
  const Figures northUpFractions = Tabulate(northUp, true, reading.threads, reading.rows, reading.columns);
  EXPECT_EQ(byFractions.touching, northUpFractions.touching);
  // Equal sizes rule out surplus zones before the loop goes through the north-up ones. There, at()
  // throws on a missing zone or class, which fails the test instead of comparing with a silent 0.
  ASSERT_EQ(byFractions.areas.size(), northUpFractions.areas.size());
  for (const auto& [zone, byClass] : northUpFractions.areas)
    for (const auto& [value, area] : byClass)
      EXPECT_NEAR(byFractions.areas.at(zone).at(value), area, 1e-9 * area) << "zone " << zone << ", class " << value;
}

INSTANTIATE_TEST_SUITE_P(Layouts, TurnedGrid,
                         ::testing::Combine(::testing::ValuesIn(kLayouts), ::testing::ValuesIn(kReadings)),
                         [](const auto& info) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, giving for instance RowsFromTheSouth_BytesTinyWindows.
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// The no-data polygons of a grid stored from the south lie where the
// north-up grid's do.
TEST(TurnedGridNoData, IsNullPolygonsLieOnTheNoDataCells) {
  TestGrid grid;
  TempDir dir;
  const std::vector<double> cells = PatchyClasses(grid);
  // The first layout is the one with only the rows turned. Tiles of 16 don't divide the 30 rows,
  // so the file's blocks don't line up with blocks counted from the north.
  WriteStored((dir / "up.tif").string(), grid, cells, 0, GDT_Byte, kLayouts[0], 16);
  auto classes = host::gdal::OpenGdalRaster((dir / "up.tif").string());
  RecordingWorkspaces workspaces;
  auto analysis = host::gdal::MakeGdalRasterAnalysis(workspaces, {2, 0, 0});
  auto isNull = analysis->IsNull(*classes, host::NoProgress());
  // The fake workspace answers with an empty class, so the result is only checked for null and the
  // polygons are read below from the shapefile itself.
  ASSERT_NE(analysis->RasterToPolygons(*isNull, dir.path().string(), "GRIDCODE", host::NoProgress()), nullptr);

  // The fixture's patches: rows 4-8 x columns 6-12 and rows 20-25 x columns 28-35.
  std::set<std::vector<double>> expected = {
      {grid.originX + 6 * grid.cell, grid.originX + 13 * grid.cell, grid.originY - 9 * grid.cell,
       grid.originY - 4 * grid.cell},
      {grid.originX + 28 * grid.cell, grid.originX + 36 * grid.cell, grid.originY - 26 * grid.cell,
       grid.originY - 20 * grid.cell}};
  // Each entry is west, east, south, north, as in the expected set. With cells of 2 from 1000,
  // 2000 the first patch is 1012, 1026, 1982, 1992: the far edges are those of the next cell, 13
  // and 9. A set makes the order of the features irrelevant.
  std::set<std::vector<double>> found;
  host::gdal::GdalDatasetPtr shapes(
      GDALOpenEx((dir / "GRIDCODE.shp").string().c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr));
  ASSERT_NE(shapes, nullptr);
  OGRLayerH layer = GDALDatasetGetLayer(shapes.get(), 0);
  const int code = OGR_FD_GetFieldIndex(OGR_L_GetLayerDefn(layer), "GRIDCODE");
  while (host::gdal::OgrFeaturePtr feature{OGR_L_GetNextFeature(layer)}) {
    // Code 1 marks the no-data cells; polygons with another code cover the rest of the grid.
    if (OGR_F_GetFieldAsInteger(feature.get(), code) != 1) continue;
    OGREnvelope e;
    // The patches are rectangles, so their envelopes are enough to tell where they lie.
    OGR_G_GetEnvelope(OGR_F_GetGeometryRef(feature.get()), &e);
    found.insert({e.MinX, e.MaxX, e.MinY, e.MaxY});
  }
  EXPECT_EQ(found, expected);
}

TEST(RotatedGrid, IsRefusedNamingItAndTheStepThatMakesItNorthUp) {
  TempDir dir;
  TestGrid grid;
  const std::string path = (dir / "rotated.tif").string();
  WriteClassRaster(path, grid, PatchyClasses(grid), 0.0, GDT_Byte);
  // Sets one of the two rotation terms at a time, as either alone already tilts the grid and a
  // check of just one would miss the other case.
  for (const auto& [rowRotation, columnRotation] : {std::pair{0.5, 0.0}, std::pair{0.0, -0.25}}) {
    {
      // The inner block closes the dataset before the file is opened again, so that the changed
      // geotransform has reached the disk.
      host::gdal::GdalDatasetPtr dataset(GDALOpen(path.c_str(), GA_Update));
      double transform[6] = {grid.originX, grid.cell, rowRotation, grid.originY, columnRotation, -grid.cell};
      GDALSetGeoTransform(dataset.get(), transform);
    }
    try {
      host::gdal::OpenGdalRaster(path);
      // Reached only if the open didn't throw; ADD_FAILURE records that and lets the loop go on to
      // the second case.
      ADD_FAILURE() << "opened a rotated grid";
    } catch (const Error& error) {
      const std::string said = error.description();
      // rfind from position 0 can match only at the start, so this tests a prefix.
      EXPECT_EQ(said.rfind("The grid " + path + " is rotated or sheared", 0), 0u) << said;
      // The message must hold a command ready to run, with both paths quoted and an output named
      // after the input, so that the source isn't overwritten.
      EXPECT_NE(said.find("gdalwarp -r near '" + path + "' '" + (dir / "rotated_northup.tif").string() + "'"),
                std::string::npos)
          << said;
    }
  }
}

TEST(DegenerateGrid, AGeotransformWithoutACellSizeIsRefused) {
  TempDir dir;
  TestGrid grid;
  WriteClassRaster((dir / "cells.tif").string(), grid, PatchyClasses(grid), 0.0, GDT_Byte);
  // A VRT states its geotransform as plain text, so a cell width of 0 can be written directly over
  // the cells of an ordinary file.
  const auto vrt = dir / "flat.vrt";
  // The unnamed stream closes at the end of the statement, so the file is complete before it is
  // opened.
  std::ofstream(vrt) << "<VRTDataset rasterXSize=\"40\" rasterYSize=\"30\">"
                        "<GeoTransform>1000, 0, 0, 2000, 0, -2</GeoTransform>"
                        "<VRTRasterBand dataType=\"Byte\" band=\"1\"><SimpleSource>"
                        "<SourceFilename relativeToVRT=\"1\">cells.tif</SourceFilename><SourceBand>1</SourceBand>"
                        "</SimpleSource></VRTRasterBand></VRTDataset>";
  try {
    host::gdal::OpenGdalRaster(vrt.string());
    ADD_FAILURE() << "opened a grid without a cell size";
  } catch (const Error& error) {
    EXPECT_EQ(error.description(),
              "The grid " + vrt.string() + " has no cell size: its geotransform gives cells of 0 x -2");
  }
}

TEST(ProjectionFile, AGridWhoseProjectionFileCannotBeReadIsRefusedNamingTheFile) {
  TempDir dir;
  const auto grid = dir / "grid.asc";
  std::ofstream(grid) << "ncols 2\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\n1 2\n3 4\n";
  // GDAL takes an ASCII grid's projection from the .prj of the same name beside it; this one
  // breaks off within a quoted name.
  std::ofstream(dir / "grid.prj") << R"(PROJCS["NAD83 / UTM zone 18N",GEOGCS["NAD83",DATUM["North_Am)";
  try {
    host::gdal::OpenGdalRaster(grid.string());
    ADD_FAILURE() << "opened a grid whose .prj is cut short";
  } catch (const Error& error) {
    EXPECT_EQ(error.number(), errc::kBadFileFormat);
    // Only the start of the message is fixed; the reason after the colon is left open.
    EXPECT_EQ(error.description().rfind("Cannot read " + (dir / "grid.prj").string() + ": ", 0), 0u)
        << error.description();
  }
  // Opening the stream again replaces the broken text. The same cells now open, which shows that
  // the projection file alone caused the refusal.
  std::ofstream(dir / "grid.prj") << R"(PROJCS["NAD_1983_UTM_Zone_18N",GEOGCS["GCS_North_American_1983",)"
                                     R"(DATUM["D_North_American_1983",SPHEROID["GRS_1980",6378137.0,298.257222101]],)"
                                     R"(PRIMEM["Greenwich",0.0],UNIT["Degree",0.0174532925199433]],)"
                                     R"(PROJECTION["Transverse_Mercator"],PARAMETER["False_Easting",500000.0],)"
                                     R"(PARAMETER["False_Northing",0.0],PARAMETER["Central_Meridian",-75.0],)"
                                     R"(PARAMETER["Scale_Factor",0.9996],PARAMETER["Latitude_Of_Origin",0.0],)"
                                     R"(UNIT["Meter",1.0]])";
  EXPECT_EQ(host::gdal::OpenGdalRaster(grid.string())->GetSpatialReference().units, host::MapUnits::Meters);
}

}  // namespace
}  // namespace quaro::test
