// Exact cell coverage against an independent oracle (each ring clipped to
// each cell's square, holes taken away: ClippedCellArea). Cell by cell to 1e-12, on windows
// at the grid's corner and inside it, and the fractions' sum against the
// polygon's area worked out by hand.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tabulation/cell_coverage.h"
#include "tabulation_fixtures.h"

namespace quaro::test {
namespace {

using tabulation::CellCoverage;
using tabulation::CoverageFractions;
using tabulation::PartialCell;
using tabulation::PixelPoint;
using tabulation::Span;
using tabulation::Window;

Ring Diamond(double cx, double cy, double r) { return {{cx, cy - r}, {cx + r, cy}, {cx, cy + r}, {cx - r, cy}, {cx, cy - r}}; }

// A star of n points between radii r and R, clockwise or not.
Ring Star(double cx, double cy, double r, double R, int n, bool reverse) {
  Ring ring;
  for (int i = 0; i < 2 * n; ++i) {
    const double angle = (reverse ? -1 : 1) * 3.14159265358979 * i / n + 0.1;
    const double radius = i % 2 ? r : R;
    ring.push_back({cx + radius * std::cos(angle), cy + radius * std::sin(angle)});
  }
  ring.push_back(ring.front());
  return ring;
}

Ring Reversed(Ring ring) { return Ring(ring.rbegin(), ring.rend()); }

struct Shape {
  const char* name;
  std::vector<Ring> rings;
  double area;  // worked out by hand
};

std::vector<Shape> Shapes() {
  return {
      {"Diamond", {Diamond(4.3, 3.9, 2.7)}, 2 * 2.7 * 2.7},
      {"DiamondOnCellCorners", {Diamond(4, 4, 3)}, 18},
      {"RingWithHole", {Box(1.25, 1.5, 7.5, 7.25), Box(3.1, 3.2, 5.3, 5.9)}, 6.25 * 5.75 - 2.2 * 2.7},
      {"RingBothClockwise", {Reversed(Box(1.25, 1.5, 7.5, 7.25)), Reversed(Box(3.1, 3.2, 5.3, 5.9))},
       6.25 * 5.75 - 2.2 * 2.7},
      {"SliverNarrowerThanACell", {{{0.2, 0.3}, {7.6, 6.9}, {7.75, 7.05}, {0.35, 0.45}, {0.2, 0.3}}},
       // the parallelogram's cross product (7.4, 6.6) x (0.15, 0.15)
       std::fabs(7.4 * 0.15 - 6.6 * 0.15)},
      {"AlongCellEdges", {{{1, 1}, {5, 1}, {5, 3}, {3, 3}, {3, 6}, {1, 6}, {1, 1}}}, 8 + 6},
      {"SmallerThanACell", {Box(2.2, 3.3, 2.45, 3.7)}, 0.25 * 0.4},
      {"SmallerThanACellAcrossACorner", {Box(2.8, 3.9, 3.1, 4.05)}, 0.3 * 0.15},
      {"VerticalSliver", {Box(3.4, 0.5, 3.41, 7.5)}, 0.01 * 7},
  };
}

class CellCoverageTest : public ::testing::TestWithParam<Shape> {};

TEST_P(CellCoverageTest, EachCellAgreesWithClippingAndTheFractionsAddUpToTheArea) {
  const Shape& shape = GetParam();
  const Window whole{0, 0, 9, 9};
  const std::vector<double> fractions = CoverageFractions(MakePixelPolygon(shape.rings), whole);
  double sum = 0;
  for (int row = 0; row < whole.rows; ++row)
    for (int column = 0; column < whole.columns; ++column) {
      const double got = fractions[static_cast<std::size_t>(row * whole.columns + column)];
      EXPECT_NEAR(got, ClippedCellArea(shape.rings, column, row), 1e-12) << "cell " << column << ", " << row;
      EXPECT_GE(got, 0);
      EXPECT_LE(got, 1);
      sum += got;
    }
  EXPECT_NEAR(sum, shape.area, 1e-12 * shape.area);
}

TEST_P(CellCoverageTest, AWindowInsideTheGridSeesTheSameCells) {
  const Shape& shape = GetParam();
  const Window inside{3, 2, 4, 5};  // rows 3-6, columns 2-6
  const std::vector<double> fractions = CoverageFractions(MakePixelPolygon(shape.rings), inside);
  for (int r = 0; r < inside.rows; ++r)
    for (int c = 0; c < inside.columns; ++c)
      EXPECT_NEAR(fractions[static_cast<std::size_t>(r * inside.columns + c)],
                  ClippedCellArea(shape.rings, inside.column0 + c, inside.row0 + r), 1e-12)
          << "cell " << inside.column0 + c << ", " << inside.row0 + r;
}

INSTANTIATE_TEST_SUITE_P(Shapes, CellCoverageTest, ::testing::ValuesIn(Shapes()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CellCoverage, JaggedStarsAgreeWithClippingCellByCell) {
  for (bool reverse : {false, true})
    for (int points : {5, 13, 40}) {
      const std::vector<Ring> rings = {Star(10.37, 9.81, 2.3, 9.1, points, reverse),
                                       Star(10.37, 9.81, 0.4, 1.9, 7, !reverse)};
      const Window window{0, 0, 21, 21};
      const std::vector<double> fractions = CoverageFractions(MakePixelPolygon(rings), window);
      for (int row = 0; row < window.rows; ++row)
        for (int column = 0; column < window.columns; ++column)
          ASSERT_NEAR(fractions[static_cast<std::size_t>(row * window.columns + column)],
                      ClippedCellArea(rings, column, row), 1e-12)
              << points << " points, cell " << column << ", " << row;
    }
}

// A scratch of a few cells takes a polygon in bands of a row or two (the
// rare path of large polygons): each band's cells as the oracle has them.
TEST(CellCoverage, PolygonsTakenInBandsOfRowsAgreeWithClipping) {
  std::vector<Shape> shapes = Shapes();
  shapes.push_back({"JaggedStar", {Star(10.37, 9.81, 2.3, 9.1, 13, false), Star(10.37, 9.81, 0.4, 1.9, 7, true)}, 0});
  for (std::size_t bandCells : {1, 17, 40})
    for (const Shape& shape : shapes)
      for (const Window& window : {Window{0, 0, 21, 21}, Window{3, 2, 4, 5}}) {
        CellCoverage coverage(bandCells);
        std::vector<std::vector<Span>> full;
        std::vector<std::vector<PartialCell>> partial;
        coverage.Collect(MakePixelPolygon(shape.rings), window, 1, full, partial);
        std::vector<double> fractions(static_cast<std::size_t>(window.CellCount()), 0.0);
        for (std::size_t row = 0; row < full.size(); ++row) {
          double* line = fractions.data() + row * static_cast<std::size_t>(window.columns);
          for (const Span& span : full[row])
            for (int c = span.from; c < span.to; ++c) line[c] += 1;
          for (const PartialCell& cell : partial[row]) line[cell.column] += cell.fraction;
        }
        for (int r = 0; r < window.rows; ++r)
          for (int c = 0; c < window.columns; ++c)
            ASSERT_NEAR(fractions[static_cast<std::size_t>(r * window.columns + c)],
                        ClippedCellArea(shape.rings, window.column0 + c, window.row0 + r), 1e-12)
                << shape.name << ", bands of " << bandCells << " cells, cell " << window.column0 + c << ", "
                << window.row0 + r;
      }
}

// Interior cells come as spans and count 1 exactly; only cells the
// boundary crosses come one by one.
TEST(CellCoverage, InteriorCellsComeAsWholeSpans) {
  CellCoverage coverage;
  std::vector<std::vector<Span>> full;
  std::vector<std::vector<PartialCell>> partial;
  coverage.Collect(MakePixelPolygon({Box(0.5, 0.5, 6.5, 3.5)}), Window{0, 0, 4, 8}, 3, full, partial);
  ASSERT_EQ(full.size(), 4u);
  for (int row : {1, 2}) {
    ASSERT_EQ(full[row].size(), 1u) << row;
    EXPECT_EQ(full[row][0].from, 1);
    EXPECT_EQ(full[row][0].to, 6);
    EXPECT_EQ(full[row][0].slot, 3);
    EXPECT_EQ(partial[row].size(), 2u);  // columns 0 and 6, half in
  }
  EXPECT_TRUE(full[0].empty());
  EXPECT_EQ(partial[0].size(), 7u);  // a quarter at the corners, a half between
}

}  // namespace
}  // namespace quaro::test
