// Which unit a run computes its areas in, from the grid's coordinate
// system and the user's choice.

#include <gtest/gtest.h>

#include "engine/grid_units.h"

namespace quaro::engine {
namespace {

// Builds a projected reference from the three values the unit decision is tested on. The wkt is
// the same filler text for each grid and units stays at its default, so results can differ only
// through the name, the metres per unit and the unit name.
host::SpatialReference Projected(const char* name, double metres, const char* unit) {
  host::SpatialReference reference;
  reference.name = name;
  reference.wkt = "PROJCS[...]";
  reference.linearUnitMetres = metres;
  reference.linearUnitName = unit;
  return reference;
}

TEST(GridUnits, TheGridsUnitDecidesAndAContradictingChoiceIsRefusedNamingBoth) {
  const host::SpatialReference utm = Projected("NAD83 / UTM zone 18N", 1, "metre");
  // The US survey foot is 1200/3937 m, about 0.0000006 m longer than the international foot of
  // 0.3048 m below. Both have to come out as "Feet", so the comparison needs a tolerance. The
  // 0.3049 case bounds it: 0.0001 m off is already too far and is refused.
  const host::SpatialReference longIsland = Projected("NAD83 / New York Long Island (ftUS)", 0.3048006096012192,
                                                      "US survey foot");
  const host::SpatialReference feet = Projected("Some grid in feet", 0.3048, "foot");
  // Only the name and the angular unit are set here; the linear unit fields keep their defaults.
  // The chosen unit must come back unchanged, because refusing such a grid is the job of the
  // projection check.
  host::SpatialReference geographic;
  geographic.name = "WGS 84";
  geographic.units = host::MapUnits::DecimalDegrees;
  struct Case {
    const char* what;
    std::string chosen;
    host::SpatialReference grid;
    std::string units;    // what the run uses, when it runs
    std::string refusal;  // a part of the refusal, when refused
  } cases[] = {
      {"metre grid, no choice", "", utm, "Meters", ""},
      {"US survey foot grid, no choice", "", longIsland, "Feet", ""},
      {"international foot grid, no choice", "", feet, "Feet", ""},
      {"metre grid, metres chosen", "Meters", utm, "Meters", ""},
      {"survey foot grid, feet chosen", "Feet", longIsland, "Feet", ""},
      {"metre grid, feet chosen", "Feet", utm, "",
       "The Land Cover Grid Units are Feet, but the Land Cover Layer (lc) is measured in metre (its coordinate "
       "system NAD83 / UTM zone 18N): every area would be wrong.\rChoose Meters, or leave the units to the grid."},
      {"foot grid, metres chosen", "Meters", longIsland, "", "is measured in US survey foot"},
      {"kilometre grid", "", Projected("UTM in km", 1000, "kilometre"), "",
       "The Land Cover Layer (lc) is measured in kilometre (its coordinate system UTM in km), but areas are "
       "computed in meters or feet only."},
      {"a foot a little off the two feet", "", Projected("odd", 0.3049, "odd foot"), "", "measured in odd foot"},
      {"geographic grid: the projection check refuses it", "Meters", geographic, "Meters", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const GridUnits decision = DecideGridUnits(c.chosen, "lc", c.grid);
    // An empty refusal in the row means that the run goes ahead, and then no notice may appear
    // either, since each of these grids has a system.
    if (c.refusal.empty()) {
      EXPECT_FALSE(decision.refusal) << *decision.refusal;
      EXPECT_EQ(decision.units, c.units);
      EXPECT_FALSE(decision.notice);
    } else {
      // The assertion has to come before the dereference on the next line. Its failure ends the
      // whole test, so the later rows are not tried.
      ASSERT_TRUE(decision.refusal);
      EXPECT_NE(decision.refusal->find(c.refusal), std::string::npos) << *decision.refusal;
    }
  }
}

TEST(GridUnits, AGridWithoutASystemKeepsTheChoiceWithANoticeAndNeedsOne) {
  const host::SpatialReference none;
  const GridUnits chosen = DecideGridUnits("Feet", "lc", none);
  EXPECT_EQ(chosen.units, "Feet");
  EXPECT_FALSE(chosen.refusal);
  ASSERT_TRUE(chosen.notice);
  EXPECT_EQ(*chosen.notice, "The Land Cover Layer (lc) has no coordinate system; its cells are taken to be in Feet.");

  // With neither a choice nor a system there is nothing to take the unit from, so the run is
  // refused instead of falling back to a default.
  const GridUnits unchosen = DecideGridUnits("", "lc", none);
  ASSERT_TRUE(unchosen.refusal);
  EXPECT_NE(unchosen.refusal->find("has no coordinate system to read its unit from"), std::string::npos);
}

}  // namespace
}  // namespace quaro::engine
