// The cell-centre rule of the scanline burner on tiny windows, the burned
// cells drawn out by hand: edges on cell borders and on centre lines,
// holes, a window inside the grid, and a later polygon over an earlier.
// Spans collected instead of cells painted must give the same picture.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tabulation/scanline_burner.h"
#include "tabulation_fixtures.h"

namespace quaro::test {
namespace {

using tabulation::ScanlineBurner;
using tabulation::Slot;
using tabulation::Span;
using tabulation::Window;
using tabulation::PixelPolygon;

using Picture = std::vector<std::string>;  // per row, '.' for 0, else the slot's digit

struct Case {
  const char* name;
  std::vector<std::pair<PixelPolygon, Slot>> polygons;  // burned in this order
  Window window;
  Picture expected;
};

const Window kSixByFour{0, 0, 4, 6};

std::vector<Case> Cases() {
  return {
      {"EdgesOnCellBorders", {{MakePixelPolygon({Box(1, 1, 4, 3)}), 1}}, kSixByFour,
       {"......",
        ".111..",
        ".111..",
        "......"}},
      // Centres on the west edge are out, on the east edge in; the north
      // edge's row is crossed, the south edge burns its own row.
      {"EdgesOnCentreLines", {{MakePixelPolygon({Box(0.5, 0.5, 2.5, 2.5)}), 1}}, kSixByFour,
       {".11...",
        ".11...",
        ".11...",
        "......"}},
      {"HoleLeavesItsCellsOut", {{MakePixelPolygon({Box(0, 0, 6, 4), Box(2, 1, 4, 3)}), 1}}, kSixByFour,
       {"111111",
        "11..11",
        "11..11",
        "111111"}},
      // The hypotenuse x = 4.5 - (y - 0.5) * 4 / 3 leaves 4.5, 3.17 and
      // 1.83 on the centre lines of rows 0 to 2; the vertex at y = 3.5
      // ends both edges, which cross row 3 no more.
      {"TriangleWithVerticesOnCentres", {{MakePixelPolygon({{{0.5, 0.5}, {4.5, 0.5}, {0.5, 3.5}, {0.5, 0.5}}}), 1}},
       kSixByFour,
       {".1111.",
        ".11...",
        ".1....",
        "......"}},
      {"WindowInsideTheGrid", {{MakePixelPolygon({Box(1, 1, 4, 3)}), 1}}, Window{1, 2, 2, 3},
       {"11.",
        "11."}},
      {"LaterPolygonWins", {{MakePixelPolygon({Box(0, 0, 4, 4)}), 1}, {MakePixelPolygon({Box(2, 1, 6, 3)}), 2}}, kSixByFour,
       {"1111..",
        "112222",
        "112222",
        "1111.."}},
  };
}

Picture Draw(const std::vector<Slot>& cells, const Window& window) {
  Picture picture;
  for (int r = 0; r < window.rows; ++r) {
    std::string row;
    for (int c = 0; c < window.columns; ++c) {
      const Slot slot = cells[static_cast<std::size_t>(r) * window.columns + c];
      row += slot == 0 ? '.' : static_cast<char>('0' + slot);
    }
    picture.push_back(row);
  }
  return picture;
}

class ScanlineBurnerCases : public ::testing::TestWithParam<Case> {};

TEST_P(ScanlineBurnerCases, BurnsTheCellsDrawnAndSpansPaintTheSame) {
  const Case& c = GetParam();
  ScanlineBurner burner;
  std::vector<Slot> burned(static_cast<std::size_t>(c.window.CellCount()), 0);
  for (const auto& [polygon, slot] : c.polygons) burner.Burn(polygon, c.window, slot, burned.data());
  EXPECT_EQ(Draw(burned, c.window), c.expected);

  std::vector<std::vector<Span>> rows;
  for (const auto& [polygon, slot] : c.polygons) burner.CollectSpans(polygon, c.window, slot, rows);
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(c.window.rows));
  std::vector<Slot> painted(burned.size(), 0);
  for (int r = 0; r < c.window.rows; ++r)
    for (const Span& span : rows[static_cast<std::size_t>(r)]) {
      ASSERT_LT(span.from, span.to);
      ASSERT_LE(span.to, c.window.columns);
      for (int column = span.from; column < span.to; ++column)
        painted[static_cast<std::size_t>(r) * c.window.columns + column] = span.slot;
    }
  EXPECT_EQ(Draw(painted, c.window), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ScanlineBurnerCases, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quaro::test
