// The impervious area the host measures per zone (and per zone and class)
// against plain counting: zones burned by GDAL's rasterizer (centres) or
// cells' squares intersected by OGR (fractions), the impervious grid read
// at the land-cover cell under each of its cells. The impervious grid lies
// two cells further west and one further north and stops short of the
// east edge; windows of every size, a byte and a 16-bit grid.

#include <gdal.h>
#include <gtest/gtest.h>
#include <ogr_api.h>

#include <cmath>
#include <map>
#include <memory>

#include "fake_workspaces.h"
#include "host/gdal/raster/gdal_raster.h"
#include "raster_oracle.h"
#include "support/temp_dir.h"

namespace quaro::test {
namespace {

using host::FieldType;
using host::Value;

constexpr double kImpNoData = 255;
constexpr int kWest = 2, kNorth = 1;  // the impervious grid's extra cells
constexpr int kShort = 5;             // the land cover's columns it lacks in the east

// Keys 3, 5 and 9: row ids 1, 2 and 3.
const std::vector<TestFeature> kUnits = {
    {Value(std::int64_t{5}), "POLYGON((1003.3 1951.7,1031.1 1948.2,1027.9 1990.6,1012.4 1985.1,1003.3 1951.7))"},
    {Value(std::int64_t{9}), "POLYGON((1040.3 1945.9,1079.6 1947.1,1078.2 1995.3,1041.7 1990.1,1040.3 1945.9))"},
    {Value(std::int64_t{3}), "POLYGON((1012.7 1942.3,1045.9 1943.1,1044.2 1949.8,1012.7 1942.3))"},
};
const std::map<std::int64_t, std::int64_t> kRowIds = {{3, 1}, {5, 2}, {9, 3}};

struct Config {
  const char* name;
  int threads, rows, columns;
  int imperviousType;
};

// Row id -> class -> measured area; class 0 holds the zone's whole measure.
using Measures = std::map<std::int64_t, std::map<std::int64_t, double>>;

class MeasuredImpervious : public ::testing::TestWithParam<Config> {
 protected:
  void SetUp() override {
    imperviousGrid_.originX = grid_.originX - kWest * grid_.cell;
    imperviousGrid_.originY = grid_.originY + kNorth * grid_.cell;
    imperviousGrid_.columns = grid_.columns + kWest - kShort;
    imperviousGrid_.rows = grid_.rows + kNorth;
    for (int r = 0; r < imperviousGrid_.rows; ++r)
      for (int c = 0; c < imperviousGrid_.columns; ++c)
        values_.push_back((r * 7 + c * 13) % 23 == 0 ? kImpNoData : (r * 31 + c * 17) % 101);
    WriteClassRaster((dir_ / "lc.tif").string(), grid_, classes_, 0.0, GDT_Byte);
    WriteClassRaster((dir_ / "imp.tif").string(), imperviousGrid_, values_, kImpNoData, GetParam().imperviousType);
    landCover_ = host::gdal::OpenGdalRaster((dir_ / "lc.tif").string());
    analysis_ = host::gdal::MakeGdalRasterAnalysis(workspaces_, {GetParam().threads, GetParam().rows,
                                                                 GetParam().columns});
    analysis_->SetEnvironment({landCover_->Extent(), landCover_->CellSizeX(), landCover_->GetSpatialReference()});
  }

  // The impervious value on land-cover cell (row, column); nullopt without one.
  std::optional<double> ValueAt(int row, int column) const {
    const int r = row + kNorth, c = column + kWest;
    if (c >= imperviousGrid_.columns) return std::nullopt;
    const double value = values_[static_cast<std::size_t>(r * imperviousGrid_.columns + c)];
    return value == kImpNoData ? std::nullopt : std::optional<double>(value);
  }

  // Adds a cell's part to the measure and counts a classified cell without a value.
  void AddCell(Measures& measures, std::int64_t id, int row, int column, double part) const {
    const double classValue = classes_[static_cast<std::size_t>(row * grid_.columns + column)];
    if (classValue == 0) return;
    const std::optional<double> value = ValueAt(row, column);
    const double area = part * grid_.cell * grid_.cell;
    if (!value) {
      noData_ += part;
      return;
    }
    measures[id][0] += area * *value / 100;
    measures[id][static_cast<std::int64_t>(classValue)] += area * *value / 100;
  }

  // Each unit's cells as GDAL burns it alone (units 3 and 9 overlap).
  Measures ByCentres() const {
    std::vector<std::pair<std::string, std::uint32_t>> shapes;
    for (const TestFeature& unit : kUnits)
      shapes.emplace_back(unit.wkt, static_cast<std::uint32_t>(kRowIds.at(std::get<std::int64_t>(unit.key))));
    Measures measures;
    noData_ = 0;
    for (const auto& [zone, cells] : GdalBurnEach(grid_, shapes))
      for (int row = 0; row < grid_.rows; ++row)
        for (int column = 0; column < grid_.columns; ++column)
          if (cells[static_cast<std::size_t>(row * grid_.columns + column)]) AddCell(measures, zone, row, column, 1);
    return measures;
  }

  Measures ByFractions() const {
    Measures measures;
    noData_ = 0;
    for (const TestFeature& unit : kUnits) {
      OGRGeometryH shape = nullptr;
      char* text = const_cast<char*>(unit.wkt.c_str());
      OGR_G_CreateFromWkt(&text, nullptr, &shape);
      for (int row = 0; row < grid_.rows; ++row)
        for (int column = 0; column < grid_.columns; ++column) {
          const double x = grid_.originX + column * grid_.cell, y = grid_.originY - row * grid_.cell;
          OGRGeometryH ring = OGR_G_CreateGeometry(wkbLinearRing);
          OGR_G_AddPoint_2D(ring, x, y);
          OGR_G_AddPoint_2D(ring, x + grid_.cell, y);
          OGR_G_AddPoint_2D(ring, x + grid_.cell, y - grid_.cell);
          OGR_G_AddPoint_2D(ring, x, y - grid_.cell);
          OGR_G_AddPoint_2D(ring, x, y);
          OGRGeometryH square = OGR_G_CreateGeometry(wkbPolygon);
          OGR_G_AddGeometryDirectly(square, ring);
          OGRGeometryH common = OGR_G_Intersection(shape, square);
          const double area = common && OGR_G_GetDimension(common) == 2 ? OGR_G_Area(common) : 0;
          if (common) OGR_G_DestroyGeometry(common);
          OGR_G_DestroyGeometry(square);
          if (area > 0)
            AddCell(measures, kRowIds.at(std::get<std::int64_t>(unit.key)), row, column,
                    area / (grid_.cell * grid_.cell));
        }
      OGR_G_DestroyGeometry(shape);
    }
    return measures;
  }

  host::MeasuredImpervious Measure(bool fractions) {
    host::FeatureDescription features;
    features.featureClass = MakeUnits(kUnits, FieldType::Integer);
    features.valueField = "UNIT";
    features.fractions = fractions;
    auto zones = analysis_->FeaturesToRaster(features, dir_.path().string(), "tmpZone", host::NoProgress());
    host::TabulationAsk ask;
    ask.fractions = fractions;
    ask.imperviousPath = (dir_ / "imp.tif").string();
    ask.measuredByClass = true;
    const host::TabulationResult result = analysis_->Tabulate(*zones, "Value", *landCover_, ask, host::NoProgress());
    EXPECT_TRUE(result.measured.has_value());
    return result.measured.value_or(host::MeasuredImpervious{});
  }

  TestGrid grid_;
  TestGrid imperviousGrid_;
  TempDir dir_;
  std::vector<double> classes_ = PatchyClasses(grid_);
  std::vector<double> values_;
  RecordingWorkspaces workspaces_;
  host::RasterPtr landCover_;
  std::unique_ptr<host::IRasterAnalysis> analysis_;
  mutable double noData_ = 0;
};

TEST_P(MeasuredImpervious, MeasureIsTheCellsValuesOverEachZonesClassifiedCells) {
  for (bool fractions : {false, true}) {
    SCOPED_TRACE(fractions ? "fractions" : "centres");
    const Measures expected = fractions ? ByFractions() : ByCentres();
    const host::MeasuredImpervious got = Measure(fractions);
    ASSERT_EQ(got.area.size(), expected.size());
    for (const auto& [id, byClass] : expected) {
      ASSERT_TRUE(got.area.count(id)) << "row " << id;
      EXPECT_NEAR(got.area.at(id), byClass.at(0), 1e-9) << "row " << id;
      for (const auto& [classValue, area] : byClass) {
        if (classValue == 0) continue;
        const auto& classes = got.byClass.at(id);
        const double measured = classes.count(classValue) ? classes.at(classValue) : 0;
        EXPECT_NEAR(measured, area, 1e-9) << "row " << id << ", class " << classValue;
      }
    }
    EXPECT_GT(noData_, 0);  // the fixture holds cells without a value in the units
    EXPECT_NEAR(got.noDataCells, noData_, 1e-9);
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, MeasuredImpervious,
                         ::testing::Values(Config{"OneWindow", 1, 0, 0, GDT_Byte},
                                           Config{"SmallWindows", 3, 7, 9, GDT_Byte},
                                           Config{"RowWindows", 2, 1, 40, GDT_Byte},
                                           Config{"SixteenBits", 2, 5, 6, GDT_UInt16}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quaro::test
