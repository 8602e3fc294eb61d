#include "tabulation/zone_class_weights.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace quaro::tabulation {
namespace {

// Parts of cells whose double sums change with the order they are added
// in: (0.1 + 0.2) + 0.3 is 0.6000000000000001, 0.1 + (0.2 + 0.3) is 0.6.
const std::vector<double> kParts{0.1, 0.2, 0.3, 1e-3, 7.0, 0.7, 1.0 / 3, 2.0 / 3, 0.05};

ZoneClassWeights AddedInOrder(const std::vector<double>& parts) {
  ZoneClassWeightAccumulator sink(2);
  for (double part : parts) {
    // Each part a window of its own, as windows finishing on several threads hand them over.
    sink.Add({1, 0}, {{1, false, 21, part}, {2, false, 41, part / 2}, {1, true, 0, part}});
  }
  return sink.Finish();
}

TEST(ZoneClassWeights, WeightsDoNotDependOnTheOrderWindowsFinishIn) {
  std::vector<double> parts = kParts;
  std::sort(parts.begin(), parts.end());
  const ZoneClassWeights first = AddedInOrder(parts);
  long double sum = 0;  // the parts' sum, worked out in long double
  for (double part : parts) sum += part;
  const double exact = static_cast<double>(sum);
  int orders = 0;
  do {
    const ZoneClassWeights again = AddedInOrder(parts);
    ASSERT_EQ(again.classValues, (std::vector<std::int64_t>{21, 41}));
    // Bit for bit, whatever the order.
    ASSERT_EQ(again.Weight(1, 0), first.Weight(1, 0));
    ASSERT_EQ(again.Weight(0, 1), first.Weight(0, 1));
    ASSERT_EQ(again.noData[1], first.noData[1]);
  } while (std::next_permutation(parts.begin(), parts.end()) && ++orders < 2000);
  EXPECT_NEAR(first.Weight(1, 0), exact, 1e-15);
  EXPECT_NEAR(first.Weight(0, 1), exact / 2, 1e-15);
  EXPECT_NEAR(first.noData[1], exact, 1e-15);
  EXPECT_EQ(first.Weight(0, 0), 0);
}

TEST(ZoneClassWeights, ManyWholeCellsAndPartsAddUpExactly) {
  ZoneClassWeightAccumulator sink(1);
  // A thousand windows of 2^20 cells and a quarter of one: 1,048,576,250 cells.
  const double window = 1048576.25;
  for (int i = 0; i < 1000; ++i) sink.Add({0}, {{1, false, 11, window}});
  const ZoneClassWeights weights = sink.Finish();
  EXPECT_EQ(weights.Weight(0, 0), 1048576250.0);
}

}  // namespace
}  // namespace quaro::tabulation
