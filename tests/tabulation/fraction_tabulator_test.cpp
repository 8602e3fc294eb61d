// The fraction pass on class cells in memory: per zone and class the sum
// of the fractions that clipping each cell's square gives (the oracle of
// the fixtures), no-data cells apart, on jagged, holed, multipart,
// overlapping, tiny and off-grid units, on several window sizes and
// thread counts and through both cell types.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tabulation/fraction_tabulator.h"
#include "tabulation/tabulation_error.h"
#include "tabulation_fixtures.h"

namespace quaro::test {
namespace {

using tabulation::ClassRasterInfo;
using tabulation::Grid;
using tabulation::TabulationOptions;
using tabulation::ZoneClassWeights;
using tabulation::ZonePolygons;

const Grid kGrid{0, 0, 1, 1, 10, 8};  // pixel y = -world y: every pixel coordinate is kept exactly

// Zone -> class value -> weight; class -1 holds the no-data weight.
using WeightMap = std::map<std::size_t, std::map<std::int64_t, double>>;

std::vector<double> ClassCells() {
  std::vector<double> cells;
  for (int row = 0; row < kGrid.rows; ++row)
    for (int column = 0; column < kGrid.columns; ++column)
      cells.push_back((row == 2 && column >= 3 && column <= 5) ? 0 : (row * 3 + column) % 5 + 1);
  return cells;
}

Ring Diamond(double cx, double cy, double r) { return {{cx, cy - r}, {cx + r, cy}, {cx, cy + r}, {cx - r, cy}, {cx, cy - r}}; }

// Zone -> its parts, each a list of rings.
std::map<std::uint32_t, std::vector<std::vector<Ring>>> Units() {
  return {
      {0, {{Diamond(4.3, 3.9, 2.7)}}},
      {1, {{Box(0.25, 0.5, 9.5, 7.25), Box(3.1, 3.2, 5.3, 5.9)}}},
      {2, {{Box(0.1, 0.2, 1.3, 1.1)}, {Box(7.7, 6.1, 8.6, 7.9)}}},  // multipart
      {3, {{Box(2.5, 2.5, 6.2, 5.1)}}},                            // over zone 1 and its hole
      {4, {{Box(6.2, 1.3, 6.45, 1.7)}}},                           // smaller than a cell
      {5, {{Box(8.5, 3.3, 12, 4.4)}}},                             // partly off the grid
  };
}

ZonePolygons Zones() {
  ZonePolygons zones;
  zones.grid = kGrid;
  for (const auto& [zone, parts] : Units())
    for (const auto& rings : parts) AddPolygon(zones, zone, rings);
  return zones;
}

WeightMap Expected() {
  const std::vector<double> cells = ClassCells();
  WeightMap expected;
  for (const auto& [zone, parts] : Units())
    for (int row = 0; row < kGrid.rows; ++row)
      for (int column = 0; column < kGrid.columns; ++column) {
        double fraction = 0;
        for (const auto& rings : parts) fraction += ClippedCellArea(rings, column, row);
        if (fraction <= 0) continue;
        const double value = cells[static_cast<std::size_t>(row * kGrid.columns + column)];
        expected[zone][value == 0 ? -1 : static_cast<std::int64_t>(value)] += fraction;
      }
  return expected;
}

WeightMap Weighed(const ZoneClassWeights& weights) {
  WeightMap result;
  for (std::size_t zone = 0; zone < weights.ZoneCount(); ++zone) {
    weights.ForEach(zone, [&](std::uint32_t k, double weight) { result[zone][weights.classValues[k]] = weight; });
    if (weights.noData[zone] > 0) result[zone][-1] = weights.noData[zone];
  }
  return result;
}

struct Config {
  const char* name;
  bool bytes;
  TabulationOptions options;
};

class FractionPassTest : public ::testing::TestWithParam<Config> {};

TEST_P(FractionPassTest, WeightsAreTheClippedAreasOfEachZonesCells) {
  const Config& config = GetParam();
  auto raster = std::make_shared<MemoryRaster>(MemoryRaster{kGrid, ClassCells(), config.bytes});
  const ClassRasterInfo classes{MemoryCells(raster), kGrid, raster->blockWidth, raster->blockHeight, 0.0};
  const WeightMap got = Weighed(tabulation::WeighZoneClasses(Zones(), 6, classes, config.options, nullptr));
  const WeightMap expected = Expected();
  ASSERT_EQ(got.size(), expected.size());
  for (const auto& [zone, byClass] : expected) {
    ASSERT_TRUE(got.count(zone)) << "zone " << zone;
    ASSERT_EQ(got.at(zone).size(), byClass.size()) << "zone " << zone;
    for (const auto& [value, weight] : byClass)
      EXPECT_NEAR(got.at(zone).at(value), weight, 1e-12) << "zone " << zone << ", class " << value;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, FractionPassTest,
    ::testing::Values(Config{"WholeGridBytes", true, {1, {8, 10}}}, Config{"SmallWindowsBytes", true, {3, {3, 4}}},
                      Config{"OneRowWindowsValues", false, {2, {1, 10}}}, Config{"WholeGridValues", false, {1, {0, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Worked out by hand, independently of the oracle: a unit inside the grid
// weighs its own area; one smaller than a cell weighs its area, not 0; the
// part of a unit off the grid weighs nothing.
TEST(FractionPass, UnitsWeighTheirAreaInsideTheGrid) {
  auto raster = std::make_shared<MemoryRaster>(MemoryRaster{kGrid, ClassCells(), true});
  const ClassRasterInfo classes{MemoryCells(raster), kGrid, raster->blockWidth, raster->blockHeight, 0.0};
  const ZoneClassWeights weights = tabulation::WeighZoneClasses(Zones(), 6, classes, {2, {0, 0}}, nullptr);
  auto total = [&](std::size_t zone) { return weights.ClassifiedWeight(zone) + weights.noData[zone]; };
  EXPECT_NEAR(total(0), 2 * 2.7 * 2.7, 1e-12);
  EXPECT_NEAR(total(1), 9.25 * 6.75 - 2.2 * 2.7, 1e-12);
  EXPECT_NEAR(total(2), 1.2 * 0.9 + 0.9 * 1.8, 1e-12);
  EXPECT_NEAR(total(3), 3.7 * 2.6, 1e-12);  // its own, where zone 1 holds the same cells
  EXPECT_NEAR(total(4), 0.25 * 0.4, 1e-12);
  EXPECT_NEAR(total(5), 1.5 * 1.1, 1e-12);
  EXPECT_NEAR(weights.noData[3], 3 * 0.5, 1e-12);  // half of row 2 (y 2.5-3), columns 3-5
}

TEST(FractionPass, GridsThatDifferAreRefused) {
  Grid other = kGrid;
  other.cellWidth = 2;
  auto raster = std::make_shared<MemoryRaster>(MemoryRaster{other, ClassCells(), true});
  const ClassRasterInfo classes{MemoryCells(raster), other, raster->blockWidth, raster->blockHeight, 0.0};
  EXPECT_THROW(tabulation::WeighZoneClasses(Zones(), 6, classes, {1, {0, 0}}, nullptr), tabulation::TabulationError);
}

}  // namespace
}  // namespace quaro::test
