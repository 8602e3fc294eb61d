// The host's tabulation by fractions against OGR (GEOS): each unit less
// the excluded polygons (OGR difference), each cell's square intersected
// with it, its area weighing the cell's class. Jagged, holed, multipart
// and overlapping units, a part smaller than a cell, on windows of every
// size; the units meeting no data are those with a positive no-data part,
// and those that overlap, those with a part of a cell whose parts add up
// to more than the cell.

#include <gdal.h>
#include <gtest/gtest.h>
#include <ogr_api.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>

#include "fake_workspaces.h"
#include "host/gdal/raster/gdal_raster.h"
#include "raster_oracle.h"
#include "support/temp_dir.h"

namespace quaro::test {
namespace {

using host::FieldType;
using host::Value;

// Lets unique_ptr own OGR's C handles, so geometries are freed even when a failed ASSERT or an
// exception leaves early.
struct OgrDeleter {
  void operator()(OGRGeometryH geometry) const { OGR_G_DestroyGeometry(geometry); }
};
using OgrGeometry = std::unique_ptr<std::remove_pointer_t<OGRGeometryH>, OgrDeleter>;

OgrGeometry FromWkt(const std::string& wkt) {
  // OGR moves the pointer it is given along as it parses, so it gets a local one and wkt keeps its
  // start.
  char* text = const_cast<char*>(wkt.c_str());
  OGRGeometryH geometry = nullptr;
  if (OGR_G_CreateFromWkt(&text, nullptr, &geometry) != OGRERR_NONE) throw std::runtime_error("bad WKT " + wkt);
  return OgrGeometry(geometry);
}

double AreaOf(OGRGeometryH geometry) {
  // A square that only touches a unit meets it in a point or a line, and a failed operation gives
  // null; both count as no area.
  return geometry && OGR_G_GetDimension(geometry) == 2 ? OGR_G_Area(geometry) : 0;
}

// Keys 3, 5 and 9: row ids 1, 2 and 3. Unit 3 overlaps unit 5.
const std::vector<TestFeature> kUnits = {
    {Value(std::int64_t{5}),
     "POLYGON((1003.3 1951.7,1031.1 1948.2,1027.9 1990.6,1012.4 1985.1,1004.7 1993.3,1003.3 1951.7),"
     "(1010.2 1960.1,1020.5 1961.3,1015.7 1975.9,1010.2 1960.1))"},
    {Value(std::int64_t{9}),
     "MULTIPOLYGON(((1040.3 1945.9,1075.6 1947.1,1072.2 1995.3,1041.7 1990.1,1040.3 1945.9)),"
     "((1001.1 1941.3,1002.2 1941.4,1001.9 1942.7,1001.1 1941.3)))"},
    {Value(std::int64_t{3}), "POLYGON((1020.7 1970.3,1045.9 1971.1,1044.2 1983.8,1020.7 1970.3))"},
};
const std::map<std::int64_t, std::int64_t> kRowIds = {{3, 1}, {5, 2}, {9, 3}};
const std::vector<std::string> kExcluded = {
    "POLYGON((1021.3 1959.4,1051.8 1958.2,1050.6 1979.9,1021.3 1959.4))",
    "POLYGON((1061.5 1989.2,1071.2 1979.4,1061.1 1969.8,1051.4 1979.6,1061.5 1989.2))",
};

// Row id -> class value -> area; class -1 for no data.
using AreaMap = std::map<std::int64_t, std::map<std::int64_t, double>>;
// Row id -> cell (row-major) -> the area of its square inside the unit.
using CellParts = std::map<std::int64_t, std::map<int, double>>;

// Works by brute force, every unit against every square of the grid, so that it shares no shortcut
// with the code under test.
CellParts PartsOfCells(const TestGrid& grid, bool exclude) {
  // The union starts from an empty polygon, so without exclusions the difference below takes
  // nothing away.
  OgrGeometry taken = FromWkt("POLYGON EMPTY");
  if (exclude)
    for (const std::string& wkt : kExcluded) taken.reset(OGR_G_Union(taken.get(), FromWkt(wkt).get()));
  CellParts parts;
  for (const TestFeature& unit : kUnits) {
    // The units are cut one by one and not against each other, so ground shared by units 3 and 5
    // counts in full for both.
    OgrGeometry left(OGR_G_Difference(FromWkt(unit.wkt).get(), taken.get()));
    const std::int64_t id = kRowIds.at(std::get<std::int64_t>(unit.key));
    for (int row = 0; row < grid.rows; ++row)
      for (int column = 0; column < grid.columns; ++column) {
        // The square's northwest corner, as row 0 is the northernmost: with an origin of 1000,
        // 2000 and cells of 2, row 4 and column 6 start at 1012, 1992.
        const double x = grid.originX + column * grid.cell, y = grid.originY - row * grid.cell;
        OgrGeometry square = FromWkt("POLYGON((" + std::to_string(x) + " " + std::to_string(y) + "," +
                                     std::to_string(x + grid.cell) + " " + std::to_string(y) + "," +
                                     std::to_string(x + grid.cell) + " " + std::to_string(y - grid.cell) + "," +
                                     std::to_string(x) + " " + std::to_string(y - grid.cell) + "," +
                                     std::to_string(x) + " " + std::to_string(y) + "))");
        OgrGeometry common(OGR_G_Intersection(left.get(), square.get()));
        // Only positive areas make an entry, so a unit that meets no cell is absent from the map
        // instead of being there with nothing in it.
        if (const double area = AreaOf(common.get()); area > 0) parts[id][row * grid.columns + column] = area;
      }
  }
  return parts;
}

AreaMap Expected(const TestGrid& grid, const std::vector<double>& cells, bool exclude) {
  AreaMap expected;
  for (const auto& [id, byCell] : PartsOfCells(grid, exclude))
    for (const auto& [cell, area] : byCell) {
      // The fixture writes 0 as its no-data value; it goes under -1 so that it can't be taken for
      // a class.
      const double value = cells[static_cast<std::size_t>(cell)];
      expected[id][value == 0 ? -1 : static_cast<std::int64_t>(value)] += area;
    }
  return expected;
}

// The rows of the units with a part of a cell whose parts add up to more
// than the cell.
std::vector<std::int64_t> OverlappingRows(const TestGrid& grid, bool exclude) {
  const CellParts parts = PartsOfCells(grid, exclude);
  // Both limits are relative to the cell: for an area of 4, parts up to 4e-9 are ignored and the
  // sum must pass 4.000000004, so rounding in OGR's areas doesn't make neighbours overlap.
  const double cellArea = grid.cell * grid.cell;
  // The sums over all units must be complete before any cell is judged, hence two passes. Parts of
  // 60% and 40% just fill a cell; 60% and 50% overlap, and both rows are listed.
  std::map<int, double> sums;
  for (const auto& [id, byCell] : parts)
    for (const auto& [cell, area] : byCell) sums[cell] += area;
  std::set<std::int64_t> rows;
  for (const auto& [id, byCell] : parts)
    for (const auto& [cell, area] : byCell)
      if (area > 1e-9 * cellArea && sums[cell] > cellArea * (1 + 1e-9)) rows.insert(id);
  // The set gives each row once and in ascending order, the order in which the test expects
  // zonesOverlapping.
  return {rows.begin(), rows.end()};
}

struct Config {
  const char* name;
  int threads, rows, columns;
};

// Runs the same grid and units under each Config; only the threads and the window size change, so
// the results may not depend on them.
class FractionTabulation : public ::testing::TestWithParam<Config> {
 protected:
  void SetUp() override {
    WriteClassRaster((dir_ / "lc.tif").string(), grid_, cells_, 0.0, GDT_Byte);
    classes_ = host::gdal::OpenGdalRaster((dir_ / "lc.tif").string());
    const Config& config = GetParam();
    analysis_ = host::gdal::MakeGdalRasterAnalysis(workspaces_, {config.threads, config.rows, config.columns});
    // Extent and cell size come from the class raster, so the zones are laid on the very cells
    // that are tabulated.
    analysis_->SetEnvironment({classes_->Extent(), classes_->CellSizeX(), classes_->GetSpatialReference()});
  }

  // Goes the whole way from polygons to table: the units become zones, then the zones are
  // tabulated against the classes. Fractions must be asked for in both steps.
  host::TabulationResult Tabulate(bool exclude) {
    host::FeatureDescription features;
    features.featureClass = MakeUnits(kUnits, FieldType::Integer);
    features.valueField = "UNIT";
    features.fractions = true;
    if (exclude) {
      std::vector<TestFeature> shapes;
      // The excluded shapes all carry the key 0, since only their outlines matter to the expected
      // areas.
      for (const std::string& wkt : kExcluded) shapes.push_back({Value(std::int64_t{0}), wkt});
      features.excluded.push_back(MakeUnits(shapes, FieldType::Integer, "PLAN"));
    }
    auto zones = analysis_->FeaturesToRaster(features, dir_.path().string(), "tmpZone", host::NoProgress());
    return analysis_->Tabulate(*zones, "Value", *classes_, {.zonesTouchingNoData = true, .fractions = true},
                               host::NoProgress());
  }

  // The order of the members matters: cells_ is computed from grid_, and classes_ and analysis_,
  // declared last, are destroyed before the directory and the workspaces they were made with.
  TestGrid grid_;
  TempDir dir_;
  std::vector<double> cells_ = PatchyClasses(grid_);
  RecordingWorkspaces workspaces_;
  host::RasterPtr classes_;
  std::unique_ptr<host::IRasterAnalysis> analysis_;
};

TEST_P(FractionTabulation, ClassAreasAreTheOgrAreasOfEachCellInsideEachUnitLessTheExcluded) {
  for (bool exclude : {false, true}) {
    SCOPED_TRACE(exclude ? "with excluded polygons" : "alone");
    const AreaMap expected = Expected(grid_, cells_, exclude);
    const host::TabulationResult result = Tabulate(exclude);
    ASSERT_NE(result.table, nullptr);
    // Class columns start at field 2, and the class number follows the first six characters of
    // their names. Zero areas are dropped, because the expected map has no entry for a class that
    // a unit doesn't meet.
    AreaMap got;
    for (auto cursor = result.table->Search(); const host::Row* row = cursor->Next();)
      for (int f = 2; f < result.table->FieldCount(); ++f)
        if (const double area = std::get<double>(row->Get(f)); area > 0)
          got[row->Oid()][std::stoll(result.table->Field(f).name.substr(6))] = area;
    std::set<std::int64_t> touching;
    for (const auto& [id, byClass] : expected) {
      ASSERT_TRUE(got.count(id)) << "row " << id;
      for (const auto& [value, area] : byClass) {
        // No data has no column in the table; it only tells which rows must be reported as
        // touching it.
        if (value == -1) {
          touching.insert(id);
          continue;
        }
        // The absolute term keeps the check fair for slivers, where a relative tolerance alone
        // would shrink to almost nothing.
        EXPECT_NEAR(got[id][value], area, 1e-9 * area + 1e-9) << "row " << id << ", class " << value;
      }
      // Catches surplus classes, which the loop over the expected ones can't see: with 11, 41 and
      // -1 expected, the row must hold two areas.
      EXPECT_EQ(got[id].size(), byClass.size() - (byClass.count(-1) ? 1 : 0)) << "row " << id;
    }
    EXPECT_FALSE(touching.empty());  // the patches of no data lie inside units 5 and 9
    EXPECT_EQ(std::set<std::int64_t>(result.zonesTouchingNoData.begin(), result.zonesTouchingNoData.end()), touching);
    const std::vector<std::int64_t> overlapping = OverlappingRows(grid_, exclude);
    // Keeps the comparison below from passing on two empty lists.
    EXPECT_FALSE(overlapping.empty());
    EXPECT_EQ(result.zonesOverlapping, overlapping);
  }
}

// Config's numbers are threads, rows and columns, so SmallWindows is three threads on windows of 7
// rows by 9 columns.
INSTANTIATE_TEST_SUITE_P(Windows, FractionTabulation,
                         ::testing::Values(Config{"OneWindow", 1, 0, 0}, Config{"SmallWindows", 3, 7, 9},
                                           Config{"RowWindows", 2, 1, 40}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quaro::test
