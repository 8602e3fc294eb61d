// The quick test of whether a polygon's rings may meet, against GEOS
// (through OGR) and GDAL's rasterizer on random polygons: whenever it says
// the rings don't meet, a polygon of one ring is valid for GEOS, and one
// with holes burns the same cells as GEOS's repair of it; the dissolve's
// test of a ring's well-known binary passes the same rings.

#include <gtest/gtest.h>
#include <cpl_conv.h>
#include <ogr_api.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "host/gdal/raster/zone_shapes.h"
#include "raster_oracle.h"
#include "tabulation/ring_crossings.h"

namespace quaro::test {
namespace {

using Points = std::vector<std::pair<double, double>>;

// A ring around (x, y) whose radius wobbles: simple before it is disturbed.
Points Star(std::mt19937& random, double x, double y, double radius, int corners) {
  std::uniform_real_distribution<double> unit(0, 1);
  Points ring;
  for (int i = 0; i < corners; ++i) {
    const double angle = 2 * M_PI * i / corners, r = radius * (0.5 + 0.5 * unit(random));
    ring.emplace_back(x + r * std::cos(angle), y + r * std::sin(angle));
  }
  return ring;
}

std::string Wkt(const std::vector<Points>& rings) {
  std::string wkt = "POLYGON(";
  for (std::size_t r = 0; r < rings.size(); ++r) {
    wkt += r ? ",(" : "(";
    for (const auto& [x, y] : rings[r]) wkt += std::to_string(x) + " " + std::to_string(y) + ",";
    wkt += std::to_string(rings[r].front().first) + " " + std::to_string(rings[r].front().second) + ")";
  }
  return wkt + ")";
}

// The polygon's repair by GEOS as WKT; empty when it needs none.
std::string Repaired(const std::string& wkt) {
  OGRGeometryH shape = nullptr;
  char* text = const_cast<char*>(wkt.c_str());
  if (OGR_G_CreateFromWkt(&text, nullptr, &shape) != OGRERR_NONE) return "unreadable";
  std::string repaired;
  CPLPushErrorHandler(CPLQuietErrorHandler);  // GEOS says why it is invalid
  const bool valid = OGR_G_IsValid(shape);
  CPLPopErrorHandler();
  if (!valid) {
    OGRGeometryH valid = OGR_G_MakeValid(shape);
    char* out = nullptr;
    OGR_G_ExportToWkt(valid, &out);
    repaired = out;
    CPLFree(out);
    OGR_G_DestroyGeometry(valid);
  }
  OGR_G_DestroyGeometry(shape);
  return repaired;
}

std::vector<std::uint8_t> WkbOf(const std::string& wkt, OGRwkbByteOrder order) {
  OGRGeometryH shape = nullptr;
  char* text = const_cast<char*>(wkt.c_str());
  OGR_G_CreateFromWkt(&text, nullptr, &shape);
  std::vector<std::uint8_t> wkb(static_cast<std::size_t>(OGR_G_WkbSize(shape)));
  OGR_G_ExportToWkb(shape, order, wkb.data());
  OGR_G_DestroyGeometry(shape);
  return wkb;
}

bool MayMeet(const std::vector<Points>& rings) {
  tabulation::ZonePolygons zones;
  zones.grid = {-1000, 1000, 1, 1, 2000, 2000};
  zones.BeginPolygon(0);
  for (const Points& ring : rings) {
    std::vector<double> xs, ys;
    for (const auto& [x, y] : ring) xs.push_back(x), ys.push_back(y);
    zones.AddRing(xs.data(), ys.data(), xs.size());
  }
  zones.EndPolygon();
  return tabulation::RingCrossings().MayMeet(zones, 0);
}

TEST(RingCrossingsOracle, RingsThatDontMeetNeedNoRepairThatChangesACell) {
  const TestGrid grid{-160, 160, 4, 120, 80};
  host::gdal::PlainRingTest plainRing;
  std::mt19937 random(11);
  std::uniform_real_distribution<double> unit(0, 1);
  int passed = 0, refused = 0;
  for (int i = 0; i < 3000; ++i) {
    const int corners = 3 + static_cast<int>(unit(random) * (i % 3 == 0 ? 300 : 20));
    std::vector<Points> rings = {Star(random, 0, 0, 100, corners)};
    const double disturb = unit(random);
    if (disturb < 0.3 && corners > 3) {  // two corners change places
      std::swap(rings[0][random() % corners], rings[0][random() % corners]);
    } else if (disturb < 0.45) {  // a corner drawn towards or past the middle
      auto& [x, y] = rings[0][random() % corners];
      const double pull = 2 * unit(random);
      x *= 1 - pull, y *= 1 - pull;
    } else if (disturb < 0.75) {  // a hole somewhere near the middle, or well outside
      const bool apart = unit(random) < 0.2;
      rings.push_back(Star(random, apart ? 250 : 60 * (unit(random) - 0.5), 60 * (unit(random) - 0.5),
                           20 + 60 * unit(random), 3 + static_cast<int>(random() % 40)));
    }
    const std::string wkt = Wkt(rings);
    if (MayMeet(rings)) {
      ++refused;
      continue;
    }
    ++passed;
    const std::string repaired = Repaired(wkt);
    if (rings.size() == 1) {
      EXPECT_EQ(repaired, "") << wkt;
      // The dissolve's test of the same ring in either byte order.
      for (OGRwkbByteOrder order : {wkbNDR, wkbXDR}) EXPECT_TRUE(plainRing.Holds(WkbOf(wkt, order))) << wkt;
    } else if (!repaired.empty()) {
      EXPECT_EQ(GdalBurn(grid, {{wkt, 1}}), GdalBurn(grid, {{repaired, 1}})) << wkt;
    }
  }
  // Both answers came often enough to mean something.
  EXPECT_GT(passed, 1000);
  EXPECT_GT(refused, 500);
}

// What the dissolve's test leaves to GEOS: an open ring (GEOS can't read
// it as it is), a hole, several parts, a ring that meets itself, a ring
// with Z, and binary that is no polygon.
TEST(RingCrossingsOracle, ThePlainRingTestPassesOnlyOneClosedSimpleRing) {
  host::gdal::PlainRingTest plainRing;
  EXPECT_TRUE(plainRing.Holds(WkbOf("POLYGON((0 0,4 0,4 3,0 3,0 0))", wkbNDR)));
  EXPECT_TRUE(plainRing.Holds(WkbOf("POLYGON((0 0,4 0,4 3,0 3,0 0))", wkbXDR)));
  for (const char* wkt : {"POLYGON((0 0,4 0,4 3,0 3,0 0),(1 1,2 1,2 2,1 1))", "MULTIPOLYGON(((0 0,4 0,4 3,0 0)))",
                          "POLYGON((0 0,4 4,4 0,0 4,0 0))", "POLYGON Z((0 0 1,4 0 1,4 3 1,0 3 1,0 0 1))",
                          "LINESTRING(0 0,4 0,4 3,0 0)"})
    EXPECT_FALSE(plainRing.Holds(WkbOf(wkt, wkbNDR))) << wkt;
  // An open ring as a file may hold it: the triangle's points without the first again.
  std::vector<std::uint8_t> open = WkbOf("POLYGON((0 0,4 0,4 3,0 0))", wkbNDR);
  open.resize(open.size() - 16);
  const std::uint32_t three = 3;
  std::memcpy(open.data() + 9, &three, sizeof three);
  EXPECT_FALSE(plainRing.Holds(open));
  EXPECT_FALSE(plainRing.Holds({}));
}

}  // namespace
}  // namespace quaro::test
