// The no-data touch search on class cells in memory, each unit's answer
// worked out by hand: a shared border or corner is enough, a hole around
// the cell or a cell's width away is not, and any part of a multipolygon
// counts; the same on every window size and thread count, for byte cells,
// other cells and a no-data value that is not a number.

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tabulation/nodata_touch_search.h"
#include "tabulation_fixtures.h"

namespace quaro::test {
namespace {

using tabulation::Grid;
using tabulation::ZonePolygons;

// Unit cells from (0, 8): cell (column c, row r) is [c, c + 1] x [7 - r, 8 - r].
const Grid kGrid{0, 8, 1, 1, 8, 8};

// No data in cell (2, 3), i.e. [2, 3] x [4, 5], and in the block of
// columns 5-6 by rows 5-6, i.e. [5, 7] x [1, 3]; class 9 elsewhere.
std::vector<double> Cells(double classValue, double noData) {
  std::vector<double> cells(64, classValue);
  cells[3 * 8 + 2] = noData;
  for (int r = 5; r <= 6; ++r)
    for (int c = 5; c <= 6; ++c) cells[static_cast<std::size_t>(r) * 8 + c] = noData;
  return cells;
}

struct Unit {
  const char* name;
  std::vector<std::vector<Ring>> polygons;  // in world coordinates
  bool touches;
};

const std::vector<Unit> kUnits = {
    {"SharesTheWestEdge", {{Box(1, 4, 2, 5)}}, true},
    {"SharesOnlyTheSouthWestCorner", {{Box(1, 3, 2, 4)}}, true},
    {"OneCellAway", {{Box(0, 4, 1, 5)}}, false},
    {"CoversTheBlock", {{Box(4.5, 0.5, 7.5, 3.5)}}, true},
    {"HoleAroundTheCell", {{Box(0, 2, 4.5, 7), Box(1.5, 3.5, 3.5, 5.5)}}, false},
    {"OffTheGrid", {{Box(20, 20, 21, 21)}}, false},
    {"SecondPartSharesTheBlocksNorthEdge", {{Box(0, 7, 1, 8)}, {Box(5.5, 3, 6.5, 3.5)}}, true},
};

ZonePolygons Polygons() {
  ZonePolygons polygons;
  polygons.grid = kGrid;
  for (std::size_t zone = 0; zone < kUnits.size(); ++zone)
    for (const std::vector<Ring>& world : kUnits[zone].polygons)
      AddWorldPolygon(polygons, static_cast<std::uint32_t>(zone), world);
  return polygons;
}

std::set<std::string> Touching(std::vector<double> cells, bool bytes, double noData, int threads,
                               tabulation::WindowSize window) {
  auto raster = std::make_shared<MemoryRaster>(MemoryRaster{kGrid, std::move(cells), bytes});
  const std::vector<bool> touched = tabulation::FindZonesTouchingNoData(Polygons(), kUnits.size(), MemoryCells(raster),
                                                                        noData, window, threads, nullptr);
  EXPECT_EQ(touched.size(), kUnits.size());
  std::set<std::string> names;
  for (std::size_t zone = 0; zone < touched.size(); ++zone)
    if (touched[zone]) names.insert(kUnits[zone].name);
  return names;
}

TEST(NoDataTouchSearch, UnitsTouchAsWorkedOutOnEveryWindowAndCellType) {
  std::set<std::string> expected;
  for (const Unit& unit : kUnits)
    if (unit.touches) expected.insert(unit.name);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Config {
    int threads;
    tabulation::WindowSize window;
  };
  for (const Config& config : {Config{1, {8, 8}}, Config{3, {2, 3}}, Config{16, {1, 1}}, Config{2, {8, 1}}}) {
    const std::string name = std::to_string(config.threads) + " threads, windows of " +
                             std::to_string(config.window.rows) + " x " + std::to_string(config.window.columns);
    EXPECT_EQ(Touching(Cells(9, 0), true, 0, config.threads, config.window), expected) << name << ", bytes";
    EXPECT_EQ(Touching(Cells(9, 0), false, 0, config.threads, config.window), expected) << name << ", values";
    EXPECT_EQ(Touching(Cells(9, nan), false, nan, config.threads, config.window), expected) << name << ", NaN";
  }
}

TEST(NoDataTouchSearch, NothingTouchesWhereNoCellHoldsTheNoDataValue) {
  EXPECT_TRUE(Touching(Cells(9, 0), true, 7, 2, {2, 3}).empty());
  EXPECT_TRUE(Touching(Cells(9, 0), true, 0.5, 2, {2, 3}).empty());  // no byte holds it
  EXPECT_TRUE(Touching(Cells(9, 0), false, 300, 2, {2, 3}).empty());
}

}  // namespace
}  // namespace quaro::test
