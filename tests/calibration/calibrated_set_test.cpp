/*
 * Builds calibrated sets from one hand-made histogram and checks which classes get a row, where
 * the row's name and figures come from, and how the rows are ordered. The first test relies on the
 * default rules plus a name lookup; the second lowers the cell minimum and supplies an earlier set
 * to fall back on.
 */
#include "calibration/calibrated_set.h"

#include <gtest/gtest.h>

namespace quaro::calibration {
namespace {

// Classes 11 (200 cells: 100 of 0, 100 of 10), 21 (50 cells of 40), 22 (120 cells of 30).
ClassHistograms Measured() {
  ClassHistograms h;
  h.Of(11)[0] = 100;
  h.Of(11)[10] = 100;
  h.Of(21)[40] = 50;
  h.Of(22)[30] = 120;
  return h;
}

TEST(CalibratedSet, MeasuredClassesGetMeanAndQuartilesAndSmallOnesAreLeftOut) {
  CalibrationRules rules;
  // An empty name makes the builder fall back to "Class 22".
  rules.gridName = [](std::int64_t value) { return value == 11 ? std::string("Water") : std::string(); };
  const CalibratedSet set = BuildCalibratedSet(Measured(), rules);
  ASSERT_EQ(set.rows.size(), 2u);
  // Class 11: 200 cells, mean 5; rank 49.75 is a 0, rank 149.25 a 10.
  EXPECT_EQ(set.rows[0].row.value, 11);
  EXPECT_EQ(set.rows[0].row.name, "Water");
  EXPECT_DOUBLE_EQ(set.rows[0].row.medium, 5);
  EXPECT_DOUBLE_EQ(set.rows[0].row.low, 0);
  EXPECT_DOUBLE_EQ(set.rows[0].row.high, 10);
  EXPECT_EQ(set.rows[1].row.name, "Class 22");
  EXPECT_DOUBLE_EQ(set.rows[1].row.medium, 30);
  ASSERT_EQ(set.leftOutValues, std::vector<std::int64_t>{21});
  EXPECT_EQ(set.leftOut[0].cells, 50u);
}

TEST(CalibratedSet, TheEarlierSetFillsSmallClassesAndKeepsClassesTheGridLacks) {
  CalibrationRules rules;
  // 60 lies between class 21's 50 cells and class 22's 120, so class 21 alone is too small.
  rules.minCells = 60;
  // Figures run high, medium, low. The values come as 21, 90, 11, yet the result is sorted by
  // value.
  rules.from = std::vector<CoefficientRow>{{21, "Developed", 90, 80, 70}, {90, "Wetlands", 1, 2, 3}, {11, "Open Water", 9, 9, 9}};
  const CalibratedSet set = BuildCalibratedSet(Measured(), rules);
  ASSERT_EQ(set.rows.size(), 4u);
  EXPECT_TRUE(set.leftOut.empty());
  EXPECT_EQ(set.rows[0].row.name, "Open Water");  // the earlier name, measured figures
  EXPECT_EQ(set.rows[0].source, RowSource::Measured);
  EXPECT_DOUBLE_EQ(set.rows[0].row.medium, 5);
  EXPECT_EQ(set.rows[1].row.value, 21);
  EXPECT_EQ(set.rows[1].source, RowSource::FromSet);
  EXPECT_DOUBLE_EQ(set.rows[1].row.high, 90);
  EXPECT_EQ(set.rows[1].measured.cells, 50u);
  EXPECT_EQ(set.rows[2].row.value, 22);
  EXPECT_EQ(set.rows[3].row.value, 90);
  EXPECT_EQ(set.rows[3].source, RowSource::NotInGrid);
  EXPECT_DOUBLE_EQ(set.rows[3].row.low, 3);
}

}  // namespace
}  // namespace quaro::calibration
