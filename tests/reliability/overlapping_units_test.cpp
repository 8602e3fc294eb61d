// Units that overlap, polygons of one unit or of one scenario layer that
// overlap, overlapping density polygons and self-intersecting units, run
// by the built `quaro`: each unit's figures are those of the unit on its
// own, worked out by hand or by OGR where the fixture is small, and, on
// random layers, those that a run of the unit alone gives.

#include <gdal.h>
#include <gtest/gtest.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "host/gdal/gdal_handles.h"
#include "run_fixture.h"

namespace quaro::test {
namespace {

namespace fs = std::filesystem;

// A grid of 10 m cells in UTM 18N whose south-west corner is (kX0, kY0);
// shapes are written in metres from that corner.
constexpr double kX0 = 500000, kY0 = 4500000, kCell = 10;
constexpr int kNoData = 255;

struct Feature {
  std::int64_t key;
  std::string wkt;  // metres from the grid's corner
  double density = 0;
};

std::string Point(double x, double y) { return std::to_string(kX0 + x) + " " + std::to_string(kY0 + y); }

std::string Ring(const std::vector<std::pair<double, double>>& points) {
  std::string ring = "(";
  for (const auto& [x, y] : points) ring += Point(x, y) + ",";
  return ring + Point(points.front().first, points.front().second) + ")";
}

std::string Rect(double x0, double y0, double x1, double y1) {
  return "POLYGON(" + Ring({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}) + ")";
}

OGRSpatialReferenceH Utm18() {
  OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
  OSRImportFromEPSG(srs, 26918);
  OSRSetAxisMappingStrategy(srs, OAMS_TRADITIONAL_GIS_ORDER);
  return srs;
}

void WriteGrid(const fs::path& path, int columns, int rows, const std::function<int(int, int)>& value) {
  GDALAllRegister();
  host::gdal::GdalDatasetPtr grid(
      GDALCreate(GDALGetDriverByName("GTiff"), path.c_str(), columns, rows, 1, GDT_Byte, nullptr));
  ASSERT_TRUE(grid);
  double transform[6] = {kX0, kCell, 0, kY0 + rows * kCell, 0, -kCell};
  GDALSetGeoTransform(grid.get(), transform);
  OGRSpatialReferenceH srs = Utm18();
  char* wkt = nullptr;
  OSRExportToWkt(srs, &wkt);
  GDALSetProjection(grid.get(), wkt);
  CPLFree(wkt);
  OSRRelease(srs);
  GDALRasterBandH band = GDALGetRasterBand(grid.get(), 1);
  GDALSetRasterNoDataValue(band, kNoData);
  std::vector<std::uint8_t> cells;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) cells.push_back(static_cast<std::uint8_t>(value(r, c)));
  ASSERT_EQ(GDALRasterIO(band, GF_Write, 0, 0, columns, rows, cells.data(), columns, rows, GDT_Byte, 0, 0), CE_None);
}

// A shapefile of the features with their key in "UID" (units) or "ZONE"
// (scenario and density layers: no field of theirs shares a unit field's
// name) and, when asked, their density in "DENS".
void WriteLayer(const fs::path& path, const std::vector<Feature>& features, bool units = true, bool density = false) {
  GDALAllRegister();
  host::gdal::GdalDatasetPtr data(
      GDALCreate(GDALGetDriverByName("ESRI Shapefile"), path.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
  ASSERT_TRUE(data);
  OGRSpatialReferenceH srs = Utm18();
  OGRLayerH layer = GDALDatasetCreateLayer(data.get(), path.stem().c_str(), srs, wkbPolygon, nullptr);
  OSRRelease(srs);
  OGRFieldDefnH key = OGR_Fld_Create(units ? "UID" : "ZONE", OFTInteger);
  OGR_L_CreateField(layer, key, TRUE);
  OGR_Fld_Destroy(key);
  if (density) {
    OGRFieldDefnH dens = OGR_Fld_Create("DENS", OFTReal);
    OGR_L_CreateField(layer, dens, TRUE);
    OGR_Fld_Destroy(dens);
  }
  for (const Feature& f : features) {
    OGRFeatureH feature = OGR_F_Create(OGR_L_GetLayerDefn(layer));
    OGR_F_SetFieldInteger64(feature, 0, f.key);
    if (density) OGR_F_SetFieldDouble(feature, 1, f.density);
    OGRGeometryH shape = nullptr;
    char* text = const_cast<char*>(f.wkt.c_str());
    ASSERT_EQ(OGR_G_CreateFromWkt(&text, nullptr, &shape), OGRERR_NONE) << f.wkt;
    OGR_F_SetGeometryDirectly(feature, shape);
    ASSERT_EQ(OGR_L_CreateFeature(layer, feature), OGRERR_NONE);
    OGR_F_Destroy(feature);
  }
}

// Every field of every unit of an output but its key, by key, as OGR reads them.
std::map<std::string, std::map<std::string, std::string>> ReadUnits(const fs::path& path) {
  std::map<std::string, std::map<std::string, std::string>> units;
  host::gdal::GdalDatasetPtr data(GDALOpenEx(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
  if (!data) {
    ADD_FAILURE() << "OGR can't open " << path;
    return units;
  }
  OGRLayerH layer = GDALDatasetGetLayer(data.get(), 0);
  OGRFeatureDefnH definition = OGR_L_GetLayerDefn(layer);
  while (host::gdal::OgrFeaturePtr feature{OGR_L_GetNextFeature(layer)}) {
    auto& fields = units[OGR_F_GetFieldAsString(feature.get(), OGR_FD_GetFieldIndex(definition, "UID"))];
    for (int i = 0; i < OGR_FD_GetFieldCount(definition); ++i)
      fields[OGR_Fld_GetNameRef(OGR_FD_GetFieldDefn(definition, i))] =
          OGR_F_IsFieldSetAndNotNull(feature.get(), i) ? OGR_F_GetFieldAsString(feature.get(), i) : "<null>";
  }
  return units;
}

double Number(const std::map<std::string, std::string>& fields, const std::string& name) {
  const auto found = fields.find(name);
  if (found == fields.end() || found->second == "<null>") {
    ADD_FAILURE() << "no " << name;
    return NAN;
  }
  return std::stod(found->second);
}

OGRGeometryH Parse(const std::string& wkt) {
  OGRGeometryH shape = nullptr;
  char* text = const_cast<char*>(wkt.c_str());
  OGR_G_CreateFromWkt(&text, nullptr, &shape);
  return shape;
}

class OverlappingUnits : public RunFixture {
 protected:
  OverlappingUnits() {
    // One class per cell, none without data: 22 west of x = 200 m, 41 east of it.
    WriteGrid(Grid(), 40, 30, [](int, int c) { return c < 20 ? 22 : 41; });
    const fs::path csv = root_ / "set.csv";
    std::ofstream(csv) << "Value,ClassName,High,Medium,Low\n22,Low,80,50,20\n23,Medium,100,100,100\n41,Forest,0,0,0\n";
    const QuaroResult imported = RunQuaro({"coefficients", "--store", Store().string(), "import", csv.string(), "--name", "Test"});
    EXPECT_EQ(imported.exitCode, 0) << imported.err;
  }
  fs::path Grid() const { return root_ / "lc.tif"; }
  // quaro run on these units with the set "Test". Each option followed by
  // a value replaces the fixture's (a scenario is added to those before);
  // one followed by another option is a flag.
  QuaroResult RunOn(const std::vector<Feature>& units, const std::vector<std::string>& options, bool quiet = true) {
    WriteLayer(root_ / "units.shp", units);
    std::vector<std::string> args = RunArgs((root_ / "units.shp").string(), Grid().string());
    *(std::find(args.begin(), args.end(), "--set") + 1) = "Test";
    if (!quiet) args.erase(std::find(args.begin(), args.end(), "--quiet"));
    for (std::size_t i = 0; i < options.size(); ++i) {
      if (i + 1 == options.size() || options[i + 1].rfind("--", 0) == 0) {
        args.push_back(options[i]);
        continue;
      }
      const auto given = std::find(args.begin(), args.end(), options[i]);
      if (given != args.end() && options[i] != "--scenario") {
        *(given + 1) = options[i + 1];
      } else {
        args.push_back(options[i]);
        args.push_back(options[i + 1]);
      }
      ++i;
    }
    return RunQuaro(args);
  }
};

// The example: two squares of one unit, 28 cells together (16 each,
// 4 shared), that is 0.28 ha, under both rules; the centres of 10 m cells
// lie at 5, 15, ... m, the squares' sides between them.
TEST_F(OverlappingUnits, PolygonsOfOneUnitCountTheirUnionOnce) {
  const std::vector<Feature> units = {{1, Rect(3, 3, 43, 43)}, {1, Rect(23, 23, 63, 63)}};
  for (const char* cells : {"centre", "fraction"}) {
    SCOPED_TRACE(cells);
    const QuaroResult run = RunOn(units, {"--cells", cells});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NEAR(Number(ReadUnits(Out())["1"], "TotHects"), 0.28, 1e-9);
  }
}

// A unit inside another, and a third apart: each counts all its own cells,
// and a notice names the two that overlap.
TEST_F(OverlappingUnits, EachUnitCountsItsOwnCellsAndTheOverlapIsNamed) {
  // 1: 12 x 10 cells; 2: 4 x 4 cells inside 1; 3: 5 x 5 cells apart.
  const std::vector<Feature> units = {{2, Rect(40, 40, 80, 80)}, {1, Rect(0, 0, 120, 100)}, {3, Rect(250, 150, 300, 200)}};
  for (const char* cells : {"centre", "fraction"}) {
    SCOPED_TRACE(cells);
    const QuaroResult run = RunOn(units, {"--cells", cells}, false);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    auto result = ReadUnits(Out());
    EXPECT_NEAR(Number(result["1"], "TotHects"), 1.2, 1e-9);
    EXPECT_NEAR(Number(result["2"], "TotHects"), 0.16, 1e-9);
    EXPECT_NEAR(Number(result["3"], "TotHects"), 0.25, 1e-9);
    EXPECT_TRUE(Contains(run.err,
                         "2 units of the Analysis Layer (units) overlap other units; each unit counts all the land "
                         "inside it, also where another unit covers it:\n  1\n  2\n"))
        << run.err;
  }
  // A tiling tells nothing.
  const QuaroResult tiling = RunOn({{1, Rect(0, 0, 100, 100)}, {2, Rect(100, 0, 200, 100)}}, {}, false);
  ASSERT_EQ(tiling.exitCode, 0) << tiling.err;
  EXPECT_FALSE(Contains(tiling.err, "overlap other units")) << tiling.err;
}

// A bow-tie, and a polygon whose hole repeats its outer ring: each unit is
// measured as the polygon OGR makes valid, as the output holds it.
TEST_F(OverlappingUnits, SelfIntersectingUnitsAreMeasuredAsTheirRepair) {
  const std::vector<Feature> units = {
      {1, "POLYGON(" + Ring({{2, 2}, {98, 88}, {98, 2}, {2, 88}}) + ")"},
      {2, "POLYGON(" + Ring({{213, 3}, {293, 3}, {293, 83}, {213, 83}}) + "," + Ring({{213, 3}, {293, 3}, {293, 83}, {213, 83}}) + ")"},
  };
  for (const char* cells : {"centre", "fraction"}) {
    SCOPED_TRACE(cells);
    const QuaroResult run = RunOn(units, {"--cells", cells}, false);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Both repairs are told, each once, though the tabulation and the
    // dissolve both read the polygons.
    EXPECT_TRUE(Contains(run.err, "2 polygons were not valid; each was measured and written as repaired:")) << run.err;
    auto result = ReadUnits(Out());
    for (const Feature& unit : units) {
      OGRGeometryH shape = Parse(unit.wkt);
      OGRGeometryH repaired = OGR_G_MakeValid(shape);
      double expected = 0;
      if (std::string(cells) == "fraction") {
        expected = OGR_G_Area(repaired) / 10000;
      } else {
        for (int r = 0; r < 30; ++r)
          for (int c = 0; c < 40; ++c) {
            OGRGeometryH centre = OGR_G_CreateGeometry(wkbPoint);
            OGR_G_SetPoint_2D(centre, 0, kX0 + c * kCell + 5, kY0 + r * kCell + 5);
            if (OGR_G_Contains(repaired, centre)) expected += 0.01;
            OGR_G_DestroyGeometry(centre);
          }
      }
      EXPECT_GT(expected, 0);
      EXPECT_NEAR(Number(result[std::to_string(unit.key)], "TotHects"), expected, 1e-9) << unit.key;
      OGR_G_DestroyGeometry(repaired);
      OGR_G_DestroyGeometry(shape);
    }
  }
}

// Two polygons of a scenario layer that overlap over one unit of class 41
// turn their union into class 23 (wholly impervious): 0.28 ha, once.
TEST_F(OverlappingUnits, OverlappingScenarioPolygonsCountTheirUnionOnce) {
  WriteLayer(root_ / "dev.shp", {{1, Rect(203, 3, 243, 43)}, {2, Rect(223, 23, 263, 63)}}, false);
  for (const char* cells : {"centre", "fraction"}) {
    SCOPED_TRACE(cells);
    const QuaroResult run =
        RunOn({{1, Rect(200, 0, 300, 100)}}, {"--cells", cells, "--scenario", (root_ / "dev.shp").string() + "=23"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    auto result = ReadUnits(Out())["1"];
    EXPECT_NEAR(Number(result, "TotHects"), 1, 1e-9);
    EXPECT_NEAR(Number(result, "TotISHec"), 0.28, 1e-9);
  }
}

// Density polygons that overlap: the later one's density holds where they
// do, the unit's land counts once, and a notice names the earlier polygon.
TEST_F(OverlappingUnits, OverlappingDensityPolygonsGiveTheOverlapTheLaterDensity) {
  // High density over all of the unit (class 22 only), then low density over its east half.
  Feature high{0, Rect(-10, -10, 110, 110), 5000};
  Feature low{0, Rect(50, -10, 110, 110), 10};
  WriteLayer(root_ / "dens.shp", {high, low}, false, true);
  for (const char* cells : {"centre", "fraction"}) {
    SCOPED_TRACE(cells);
    const QuaroResult run =
        RunOn({{1, Rect(0, 0, 100, 100)}},
              {"--cells", cells, "--coefficient", "Calculate", "--density", (root_ / "dens.shp").string(),
               "--density-field", "DENS", "--high", "1000", "--low", "200"},
              false);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    auto result = ReadUnits(Out())["1"];
    EXPECT_NEAR(Number(result, "TotHects"), 1, 1e-9);
    EXPECT_NEAR(Number(result, "TotISHec"), 0.5 * 0.8 + 0.5 * 0.2, 1e-9);  // west half high, east half low
    EXPECT_TRUE(Contains(run.err,
                         "1 polygon of the Population Density Layer (dens) overlaps later polygons; where they "
                         "overlap, the land counts once, with the later polygon's density:\n  feature 0\n"))
        << run.err;
  }
}

// A random polygon around (x, y): a turned rectangle, or a star with a
// jagged rim, its size up to `size` metres.
std::string RandomShape(std::mt19937& random, double x, double y, double size) {
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<std::pair<double, double>> points;
  const double turn = unit(random) * M_PI;
  if (unit(random) < 0.5) {
    const double w = size * (0.3 + 0.7 * unit(random)), h = size * (0.3 + 0.7 * unit(random));
    for (const auto& [u, v] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}})
      points.emplace_back(x + u * w / 2 * std::cos(turn) - v * h / 2 * std::sin(turn),
                          y + u * w / 2 * std::sin(turn) + v * h / 2 * std::cos(turn));
  } else {
    const int corners = 5 + static_cast<int>(unit(random) * 30);
    for (int i = 0; i < corners; ++i) {
      const double angle = turn + 2 * M_PI * i / corners, radius = size / 2 * (0.4 + 0.6 * unit(random));
      points.emplace_back(x + radius * std::cos(angle), y + radius * std::sin(angle));
    }
  }
  return "POLYGON(" + Ring(points) + ")";
}

// Random units on a grid of random classes with cells without data: units
// that overlap, a unit of two overlapping polygons, a bow-tie, and two
// scenario layers whose polygons overlap each other and across the layers.
// Every unit's figures from a run of all units, on one thread and on
// eight, are those of a run of that unit alone, under both rules.
TEST_F(OverlappingUnits, RandomOverlapsLeaveEachUnitItsFiguresAlone) {
  const int classes[] = {11, 21, 22, 23, 41, 81, 90};
  for (unsigned seed : {7u, 2024u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    const fs::path grid = root_ / "random.tif";
    WriteGrid(grid, 60, 50, [&](int, int) { return unit(random) < 0.04 ? kNoData : classes[random() % 7]; });
    std::vector<Feature> units;
    for (std::int64_t key = 1; key <= 7; ++key)
      units.push_back({key, RandomShape(random, 60 + unit(random) * 480, 60 + unit(random) * 380, 80 + unit(random) * 200)});
    units.push_back({2, RandomShape(random, 300, 250, 200)});  // unit 2's second polygon, over the middle
    units.push_back({8, "POLYGON(" + Ring({{101.3, 97.7}, {357.1, 311.9}, {352.4, 88.2}, {95.6, 322.3}}) + ")"});
    for (int layer = 0; layer < 2; ++layer) {
      std::vector<Feature> polygons;
      for (std::int64_t k = 0; k < 3; ++k)
        polygons.push_back({k, RandomShape(random, 100 + unit(random) * 400, 100 + unit(random) * 300, 150)});
      WriteLayer(root_ / ("dev" + std::to_string(layer) + ".shp"), polygons, false);
    }
    // Not a vacuous draw: some units share land (by OGR).
    bool overlaps = false;
    for (std::size_t i = 0; i < units.size(); ++i)
      for (std::size_t j = i + 1; j < units.size(); ++j) {
        if (units[i].key == units[j].key || units[i].key == 8 || units[j].key == 8) continue;
        OGRGeometryH a = Parse(units[i].wkt), b = Parse(units[j].wkt);
        OGRGeometryH common = OGR_G_Intersection(a, b);
        overlaps = overlaps || (common && OGR_G_Area(common) > 1000);
        for (OGRGeometryH g : {a, b, common})
          if (g) OGR_G_DestroyGeometry(g);
      }
    ASSERT_TRUE(overlaps);

    for (const std::string cells : {"centre", "fraction"}) {
      SCOPED_TRACE(cells);
      auto run = [&](const std::vector<Feature>& features, const std::string& threads) {
        const QuaroResult result =
            RunOn(features, {"--set", kDefaultSet, "--landcover", grid.string(), "--cells", cells, "--scenario",
                             (root_ / "dev0.shp").string() + "=23", "--scenario", (root_ / "dev1.shp").string() + "=81",
                             "--nodata-area", "--range", "--threads", threads});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return ReadUnits(Out());
      };
      const auto oneThread = run(units, "1");
      const auto eightThreads = run(units, "8");
      ASSERT_EQ(oneThread.size(), 8u);
      EXPECT_EQ(oneThread, eightThreads);
      for (std::int64_t key = 1; key <= 8; ++key) {
        SCOPED_TRACE("unit " + std::to_string(key));
        std::vector<Feature> alone;
        std::copy_if(units.begin(), units.end(), std::back_inserter(alone), [&](const Feature& f) { return f.key == key; });
        const auto single = run(alone, "2");
        ASSERT_EQ(single.size(), 1u);
        const auto& together = oneThread.at(std::to_string(key));
        for (const auto& [field, value] : single.begin()->second) {
          if (cells == "centre" || field == "Complete") {
            EXPECT_EQ(together.at(field), value) << field;
          } else {
            EXPECT_NEAR(std::stod(together.at(field)), std::stod(value), 1e-9 * std::max(1.0, std::fabs(std::stod(value))))
                << field;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace quaro::test
