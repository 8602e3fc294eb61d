#include "calibration/impervious_histograms.h"

#include <gtest/gtest.h>

#include <vector>

namespace quaro::calibration {
namespace {

Histogram Of(const std::vector<int>& values) {
  Histogram histogram{};
  for (int value : values) ++histogram[static_cast<std::size_t>(value)];
  return histogram;
}

// Worked by hand: rank (n - 1) * p / 100, linear between its neighbours
// (numpy's default), then tenths with halves upwards.
TEST(ImperviousHistograms, MeanAndPercentilesAsWorkedByHand) {
  struct Case {
    std::vector<int> values;
    std::uint64_t cells;
    double mean, p25, p75;
  };
  const std::vector<Case> cases = {
      {{0, 10, 20, 30, 40}, 5, 20, 10, 30},
      {{2, 1}, 2, 1.5, 1.3, 1.8},        // 1.25 and 1.75 round up
      {{0, 0, 0, 100}, 4, 25, 0, 25},    // rank 2.25: 0 + 0.25 * 100
      {{0, 0, 0, 1}, 4, 0.3, 0, 0.3},    // mean 0.25 and p75 0.25 round up
      {{0, 1, 1, 2}, 4, 1, 0.8, 1.3},    // 0.75 and 1.25
      {{7, 7, 7}, 3, 7, 7, 7},           // one value only
      {{3}, 1, 3, 3, 3},                 // one cell
      {{100, 100, 99}, 3, 99.7, 99.5, 100},
      {{}, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const ClassStatistics s = Summarize(Of(c.values));
    EXPECT_EQ(s.cells, c.cells);
    EXPECT_DOUBLE_EQ(s.mean, c.mean) << c.values.size();
    EXPECT_DOUBLE_EQ(s.p25, c.p25) << c.values.size();
    EXPECT_DOUBLE_EQ(s.p75, c.p75) << c.values.size();
  }
}

TEST(ImperviousHistograms, LargeCountsStayExact) {
  Histogram histogram{};
  histogram[40] = 3'000'000'000ull;  // more cells than a 32-bit count holds
  histogram[41] = 1'000'000'000ull;
  const ClassStatistics s = Summarize(histogram);
  EXPECT_EQ(s.cells, 4'000'000'000ull);
  EXPECT_DOUBLE_EQ(s.mean, 40.3);  // 40.25 rounds up
  EXPECT_DOUBLE_EQ(s.p25, 40);
  // Rank 2999999999.25 lies between the last 40 and the first 41: 40.25.
  EXPECT_DOUBLE_EQ(s.p75, 40.3);
}

TEST(ImperviousHistograms, MergeAddsCountsPerClass) {
  ClassHistograms a, b;
  a.Of(11)[0] = 2;
  a.Of(21)[5] = 1;
  b.Of(21)[5] = 3;
  b.Of(22)[100] = 4;
  a.Merge(b);
  ASSERT_EQ(a.classes.size(), 3u);
  EXPECT_EQ(a.classes.at(11)[0], 2u);
  EXPECT_EQ(a.classes.at(21)[5], 4u);
  EXPECT_EQ(a.classes.at(22)[100], 4u);
  EXPECT_EQ(CellCount(a.classes.at(21)), 4u);
}

}  // namespace
}  // namespace quaro::calibration
