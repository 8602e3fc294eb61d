// Zones less the cells of excluded polygons, against GDAL's rasterizer
// burning the excluded polygons last as "nothing": tabulated classes,
// cell counts and the written raster, with windows of every size; and a
// zone layer that exclusion leaves empty told from one off the grid.

#include <gdal.h>
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "fake_workspaces.h"
#include "host/gdal/gdal_handles.h"
#include "host/gdal/raster/gdal_raster.h"
#include "raster_oracle.h"
#include "support/temp_dir.h"

namespace quaro::test {
namespace {

using host::FieldType;
using host::Value;

std::string Square(double x0, double y0, double x1, double y1) {
  auto p = [](double x, double y) { return std::to_string(x) + " " + std::to_string(y); };
  return "POLYGON((" + p(x0, y0) + "," + p(x1, y0) + "," + p(x1, y1) + "," + p(x0, y1) + "," + p(x0, y0) + "))";
}

// Units 3, 5 and 9 have row ids 1, 2 and 3. Cell centres lie on odd
// coordinates (2 m cells from 1000, 2000).
const std::vector<TestFeature> kUnits = {
    {Value(std::int64_t{5}), Square(1004, 1950, 1030, 1990)},
    {Value(std::int64_t{9}), Square(1040, 1945, 1075, 1995)},
    {Value(std::int64_t{3}), Square(1002, 1942, 1012, 1948)},
};
const std::map<std::int64_t, std::uint32_t> kRowIds = {{3, 1}, {5, 2}, {9, 3}};

// Two layers of excluded polygons: edges along cell centres across units
// 5 and 9, unit 3 covered whole, a diamond in unit 9 with vertices on
// centres, and a square far off the grid.
const std::vector<std::vector<std::string>> kExcluded = {
    {Square(1021, 1959, 1051, 1979), Square(1000, 1940, 1014, 1950)},
    {"POLYGON((1061 1989,1071 1979,1061 1969,1051 1979,1061 1989))", Square(3000, 3000, 3010, 3010)},
};

host::FeatureDescription Description(const std::vector<TestFeature>& units,
                                     const std::vector<std::vector<std::string>>& excluded) {
  host::FeatureDescription features;
  features.featureClass = MakeUnits(units, FieldType::Integer);
  features.valueField = "UNIT";
  for (const auto& polygons : excluded) {
    std::vector<TestFeature> shapes;
    for (const std::string& wkt : polygons) shapes.push_back({Value(std::int64_t{0}), wkt});
    features.excluded.push_back(MakeUnits(shapes, FieldType::Integer, "PLAN"));
  }
  return features;
}

// The units by row id, then the excluded polygons burning 0 over them.
std::vector<std::uint32_t> Burned(const TestGrid& grid) {
  std::vector<std::pair<std::string, std::uint32_t>> shapes;
  for (const TestFeature& unit : kUnits) shapes.emplace_back(unit.wkt, kRowIds.at(std::get<std::int64_t>(unit.key)));
  for (const auto& polygons : kExcluded)
    for (const std::string& wkt : polygons) shapes.emplace_back(wkt, 0);
  return GdalBurn(grid, shapes);
}

// Row id -> class value -> cells, from the table; class -1 for no data.
using CountMap = std::map<std::int64_t, std::map<std::int64_t, std::uint64_t>>;

CountMap Counted(const host::TabulationResult& result, double cellArea) {
  CountMap counts;
  for (auto cursor = result.table->Search(); const host::Row* row = cursor->Next();)
    for (int f = 2; f < result.table->FieldCount(); ++f)
      if (const double area = std::get<double>(row->Get(f)); area > 0)
        counts[row->Oid()][std::stoll(result.table->Field(f).name.substr(6))] =
            static_cast<std::uint64_t>(std::llround(area / cellArea));
  for (const auto& [zone, cells] : result.noDataCells) counts[zone][-1] = static_cast<std::uint64_t>(cells);
  return counts;
}

struct Config {
  const char* name;
  int threads, rows, columns;
};

class ExcludedCells : public ::testing::TestWithParam<Config> {
 protected:
  void SetUp() override {
    // Class 99 only where unit 3 and the square excluding it lie.
    for (int row = 25; row < 30; ++row)
      for (int column = 0; column < 7; ++column) cells_[static_cast<std::size_t>(row * grid_.columns + column)] = 99;
    WriteClassRaster((dir_ / "lc.tif").string(), grid_, cells_, 0.0, GDT_Byte);
    classes_ = host::gdal::OpenGdalRaster((dir_ / "lc.tif").string());
    const Config& config = GetParam();
    analysis_ = host::gdal::MakeGdalRasterAnalysis(workspaces_, {config.threads, config.rows, config.columns});
    analysis_->SetEnvironment({classes_->Extent(), classes_->CellSizeX(), classes_->GetSpatialReference()});
  }

  TestGrid grid_;
  TempDir dir_;
  std::vector<double> cells_ = PatchyClasses(grid_);
  RecordingWorkspaces workspaces_;
  host::RasterPtr classes_;
  std::unique_ptr<host::IRasterAnalysis> analysis_;
};

TEST_P(ExcludedCells, TabulationCountsAndWrittenRasterMatchGdalBurningTheExcludedAsNothing) {
  const std::vector<std::uint32_t> burned = Burned(grid_);
  CountMap expected;
  std::set<std::string> expectedFields;
  for (const auto& [zone, counts] : CountBurned(burned, cells_, 0.0)) {
    for (const auto& [value, n] : counts.classes) {
      expected[zone][value] = n;
      expectedFields.insert("VALUE_" + std::to_string(value));
    }
    if (counts.noData) expected[zone][-1] = counts.noData;
  }
  ASSERT_FALSE(expected.count(1));  // unit 3 is excluded whole
  ASSERT_EQ(expected.size(), 2u);

  auto zones = analysis_->FeaturesToRaster(Description(kUnits, kExcluded), dir_.path().string(), "tmpZone",
                                           host::NoProgress());
  const host::TabulationResult result = analysis_->TabulateAreaWithNoData(*zones, "Value", *classes_, host::NoProgress());
  ASSERT_NE(result.table, nullptr);
  EXPECT_EQ(Counted(result, 4.0), expected);
  // No field for a class found only in excluded cells.
  std::set<std::string> fields;
  for (int f = 2; f < result.table->FieldCount(); ++f) fields.insert(result.table->Field(f).name);
  EXPECT_EQ(fields, expectedFields);

  // The attribute table counts each zone's cells, no data included.
  std::map<std::uint32_t, std::int64_t> cellsOfZone;
  for (std::uint32_t zone : burned) ++cellsOfZone[zone];
  auto attributes = zones->AttributeTable();
  for (const auto& [key, id] : kRowIds)
    EXPECT_EQ(std::get<std::int64_t>(attributes->GetRow(id).Get(2)), cellsOfZone[id]) << "unit " << key;

  // Written, excluded cells have no data; the others hold their unit's key.
  analysis_->WriteRaster(*zones, host::NoProgress());
  host::gdal::GdalDatasetPtr written(GDALOpen(zones->Path().c_str(), GA_ReadOnly));
  ASSERT_NE(written, nullptr);
  std::vector<std::uint32_t> values(burned.size());
  EXPECT_EQ(GDALRasterIO(GDALGetRasterBand(written.get(), 1), GF_Read, 0, 0, grid_.columns, grid_.rows, values.data(),
                         grid_.columns, grid_.rows, GDT_UInt32, 0, 0),
            CE_None);
  written.reset();
  std::map<std::uint32_t, std::uint32_t> keyOfRowId = {{0, 0xFFFFFFFFu}, {1, 3}, {2, 5}, {3, 9}};
  for (std::size_t i = 0; i < values.size(); ++i) ASSERT_EQ(values[i], keyOfRowId.at(burned[i])) << "cell " << i;
}

TEST_P(ExcludedCells, UnitsExcludedWholeGiveATableWithoutRowsAndUnitsOffTheGridNone) {
  // Unit 3 alone, which the second square of the first layer covers.
  auto covered = analysis_->FeaturesToRaster(Description({kUnits[2]}, {kExcluded[0]}), dir_.path().string(),
                                             "covered", host::NoProgress());
  host::TablePtr empty = analysis_->TabulateArea(*covered, "Value", *classes_, host::NoProgress());
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->RowCount(), 0);

  // Off the grid, whether excluded or not: no overlap.
  const std::vector<TestFeature> off = {{Value(std::int64_t{8}), Square(3002, 3002, 3008, 3008)}};
  auto outside = analysis_->FeaturesToRaster(Description(off, {kExcluded[1]}), dir_.path().string(), "outside",
                                             host::NoProgress());
  EXPECT_EQ(analysis_->TabulateArea(*outside, "Value", *classes_, host::NoProgress()), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Windows, ExcludedCells,
                         ::testing::Values(Config{"WholeBlocks", 1, 0, 0}, Config{"BlockWindowsFourThreads", 4, 16, 16},
                                           Config{"TinyWindows", 3, 3, 5}, Config{"SingleRowWindows", 2, 1, 7}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quaro::test
