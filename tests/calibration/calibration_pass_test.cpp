/*
 * Checks CountImperviousByClass against a plain cell-by-cell count on small random rasters. Pair
 * makes both rasters, hands them out as the two sources and, in Counted, works out the expected
 * histograms under the same offset, overlap and no-data rules. The comparisons run over kVariants,
 * because cell type, thread count and window size must not change a count. Further tests cover
 * refused cell values and the progress callback.
 */
#include "calibration/calibration_pass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>

#include "calibration/calibration_error.h"
#include "tabulation_fixtures.h"

namespace quaro::calibration {
namespace {

using test::MemoryRaster;

constexpr double kLandCoverNoData = 0, kImperviousNoData = 255;

// A land cover of classes 1-4 with no-data cells, and impervious values
// 0-100 with no-data cells, on grids of the given sizes.
struct Pair {
  std::shared_ptr<MemoryRaster> classes = std::make_shared<MemoryRaster>();
  std::shared_ptr<MemoryRaster> values = std::make_shared<MemoryRaster>();
  // Added to a land cover column or row to get the impervious one: with rowOffset -3, land cover
  // row 3 meets impervious row 0.
  int columnOffset = 0, rowOffset = 0;

  // The seed is fixed and mt19937's sequence is set by the standard, so a failing raster can be
  // built again.
  Pair(int columns, int rows, int valueColumns, int valueRows, bool bytes, unsigned seed) {
    std::mt19937 random(seed);
    classes->grid = {0, 0, 1, 1, columns, rows};
    values->grid = {0, 0, 1, 1, valueColumns, valueRows};
    classes->bytes = values->bytes = bytes;
    for (int i = 0; i < columns * rows; ++i) classes->cells.push_back(random() % 10 == 0 ? kLandCoverNoData : 1 + random() % 4);
    for (int i = 0; i < valueColumns * valueRows; ++i)
      values->cells.push_back(random() % 10 == 0 ? kImperviousNoData : random() % 101);
  }
  LandCoverSource LandCover() const {
    return {test::MemoryCells(classes), classes->grid, classes->blockWidth, classes->blockHeight, kLandCoverNoData};
  }
  ImperviousSource Impervious() const {
    return {test::MemoryCells(values), values->grid.columns, values->grid.rows, columnOffset, rowOffset,
            kImperviousNoData};
  }
  // Plain counting, cell by cell; inside(column, row) says which cells count.
  template <class Inside>
  std::map<std::int64_t, Histogram> Counted(Inside inside) const {
    std::map<std::int64_t, Histogram> counted;
    for (int r = 0; r < classes->grid.rows; ++r)
      for (int c = 0; c < classes->grid.columns; ++c) {
        const int vr = r + rowOffset, vc = c + columnOffset;
        // The column test must come before the cells are read: a column past the edge would
        // otherwise index into the next row.
        if (!inside(c, r) || vr < 0 || vc < 0 || vr >= values->grid.rows || vc >= values->grid.columns) continue;
        const double lc = classes->cells[static_cast<std::size_t>(r) * classes->grid.columns + c];
        const double v = values->cells[static_cast<std::size_t>(vr) * values->grid.columns + vc];
        // A cell counts when both rasters have data there; no data in either one drops it.
        if (lc == kLandCoverNoData || v == kImperviousNoData) continue;
        auto [it, added] = counted.try_emplace(static_cast<std::int64_t>(lc));
        if (added) it->second.fill(0);
        ++it->second[static_cast<std::size_t>(v)];
      }
    return counted;
  }
};

bool Everywhere(int, int) { return true; }

struct Variant {
  bool bytes;
  int threads;
  tabulation::WindowSize window;
};

// An empty window keeps the default size. The small windows split the 13 by 9 grid into many
// pieces, so counts from several threads have to be merged.
const std::vector<Variant> kVariants = {
    {true, 1, {}}, {true, 4, {2, 3}}, {false, 1, {}}, {false, 3, {3, 5}}, {true, 2, {1, 1}}};

TEST(CalibrationPass, CountsEveryClassAndValueAsPlainCountingDoes) {
  for (const Variant& v : kVariants) {
    const Pair pair(13, 9, 13, 9, v.bytes, 7);
    const ClassHistograms h = CountImperviousByClass(pair.LandCover(), pair.Impervious(), nullptr, {v.threads, v.window}, {});
    EXPECT_EQ(h.classes, pair.Counted(Everywhere)) << v.bytes << " " << v.threads;
  }
}

TEST(CalibrationPass, AnOffsetGridCountsOnlyWhereItReaches) {
  // The impervious grid starts 2 columns west and 3 rows south of the land
  // cover and is smaller: both grids overhang each other.
  for (const Variant& v : kVariants) {
    // With offsets 2 and -3, land cover columns 0-7 meet impervious columns 2-9, and rows 3-8 meet
    // rows 0-5, which leaves 48 shared cells.
    Pair pair(13, 9, 10, 12, v.bytes, 11);
    pair.columnOffset = 2;
    pair.rowOffset = -3;
    const ClassHistograms h = CountImperviousByClass(pair.LandCover(), pair.Impervious(), nullptr, {v.threads, v.window}, {});
    const auto counted = pair.Counted(Everywhere);
    // Without this, two empty results would compare equal and the test would prove nothing.
    EXPECT_FALSE(counted.empty());
    EXPECT_EQ(h.classes, counted) << v.bytes << " " << v.threads;
  }
}

TEST(CalibrationPass, WithinCountsCellsWhoseCentresLieInThePolygons) {
  for (const Variant& v : kVariants) {
    const Pair pair(13, 9, 13, 9, v.bytes, 5);
    tabulation::ZonePolygons within;
    within.grid = pair.classes->grid;
    // Centres (c + 0.5, r + 0.5): columns 2-6 and rows 1-4 of the first box, columns 9-11 and rows 5-7 of the second.
    test::AddPolygon(within, 0, {test::Box(2.2, 1.1, 6.9, 4.9)});
    // The edges cut through cells: column 8 has its centre at 8.5, left of 8.6, and is out, while
    // column 11 with 11.5 is in although the box ends at 11.6.
    test::AddPolygon(within, 0, {test::Box(8.6, 4.7, 11.6, 7.6)});
    const ClassHistograms h = CountImperviousByClass(pair.LandCover(), pair.Impervious(), &within, {v.threads, v.window}, {});
    EXPECT_EQ(h.classes, pair.Counted([](int c, int r) {
      return (c >= 2 && c <= 6 && r >= 1 && r <= 4) || (c >= 9 && c <= 11 && r >= 5 && r <= 7);
    })) << v.bytes;
  }
}

TEST(CalibrationPass, ValuesOutsideTheRangeAreRefusedWithTheFirstCellAndTheirCount) {
  for (const Variant& v : kVariants) {
    Pair pair(13, 9, 13, 9, v.bytes, 3);
    pair.rowOffset = 1;  // the impervious grid's row is the land cover's + 1
    // Takes impervious coordinates. The land cover cell one row up gets class 2, since a random
    // no-data cell there would hide the bad value.
    auto set = [&](int column, int row, double value) {
      pair.values->cells[static_cast<std::size_t>(row) * 13 + column] = value;
      pair.classes->cells[static_cast<std::size_t>(row - 1) * 13 + column] = 2;
    };
    set(9, 6, 127);
    set(4, 3, 127);  // first in row order
    set(12, 8, 127);
    // Under land-cover no-data: skipped, not counted.
    pair.values->cells[5 * 13 + 1] = 127;
    // Land cover row 4 lies over impervious row 5, so this fourth 127 must not raise the count of
    // 3. The 255 cells are no data and don't count as out of range either.
    pair.classes->cells[4 * 13 + 1] = kLandCoverNoData;
    try {
      CountImperviousByClass(pair.LandCover(), pair.Impervious(), nullptr, {v.threads, v.window}, {});
      ADD_FAILURE() << "no error";
    } catch (const CalibrationError& error) {
      const std::string text = error.what();
      EXPECT_NE(text.find("3 cells outside 0-100"), std::string::npos) << text;
      // The position is given on the impervious grid; on the land cover the same cell is in row 2.
      EXPECT_NE(text.find("column 4, row 3 (value 127)"), std::string::npos) << text;
      EXPECT_NE(text.find("-a_nodata 127"), std::string::npos) << text;
    }
    // Two different values: no hint to declare one of them no data.
    set(9, 6, 200);
    try {
      CountImperviousByClass(pair.LandCover(), pair.Impervious(), nullptr, {v.threads, v.window}, {});
      ADD_FAILURE() << "no error";
    } catch (const CalibrationError& error) {
      EXPECT_EQ(std::string(error.what()).find("-a_nodata"), std::string::npos) << error.what();
    }
  }
}

TEST(CalibrationPass, LandCoverFractionsAreRefused) {
  Pair pair(5, 4, 5, 4, false, 1);
  // Index 7 is column 2, row 1 of the 5-wide grid. The raster is not of bytes, which could not
  // hold 2.5.
  pair.classes->cells[7] = 2.5;
  // A valid impervious value, so that the cell can't be skipped as no data before its class is
  // looked at.
  pair.values->cells[7] = 10;
  EXPECT_THROW(CountImperviousByClass(pair.LandCover(), pair.Impervious(), nullptr, {}, {}), CalibrationError);
}

TEST(CalibrationPass, ProgressReachesTheEndAndCanStopThePass) {
  const Pair pair(13, 9, 13, 9, true, 2);
  double last = -1;
  CountImperviousByClass(pair.LandCover(), pair.Impervious(), nullptr, {2, {2, 2}}, [&](double f) { last = f; });
  EXPECT_DOUBLE_EQ(last, 1.0);
  struct Stop {};
  EXPECT_THROW(CountImperviousByClass(pair.LandCover(), pair.Impervious(), nullptr, {2, {2, 2}},
                                      [](double f) {
                                        // A report of 0 passes; the first one above it throws. The
                                        // exception has to reach the caller with its own type,
                                        // even though two threads are at work.
                                        if (f > 0) throw Stop{};
                                      }),
               Stop);
}

}  // namespace
}  // namespace quaro::calibration
