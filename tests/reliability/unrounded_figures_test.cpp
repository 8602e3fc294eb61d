// Figures worked out without rounding between the steps, on geodata made
// here: random units, scenarios and coefficients, where every unit's range
// holds its estimate and no scenario changes a unit's land, whatever the
// coefficient option, the cell rule and the threads; and the cases worked
// out by hand that the rounding used to get wrong.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>

#include "geodata_writer.h"
#include "result_table.h"
#include "run_fixture.h"
#include "support/fixtures.h"

namespace quaro::test {
namespace {

namespace fs = std::filesystem;

constexpr int kClasses[] = {11, 21, 22, 23, 41, 82};

// What printf's "%.Nf" makes of the value, read back: a dBASE field's value.
double Written(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return std::strtod(text, nullptr);
}

class UnroundedFigures : public RunFixture {
 protected:
  // A coefficient set of the store from "Value,ClassName,High,Medium,Low" rows.
  void ImportSet(const std::string& name, const std::string& rows) {
    const fs::path file = root_ / (name + ".csv");
    WriteFile(file, "Value,ClassName,High,Medium,Low\n" + rows);
    const QuaroResult imported =
        RunQuaro({"coefficients", "--store", Store().string(), "import", file.string(), "--name", name});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
  }

  // quaro run with these options over the files in the test's folder.
  QuaroResult RunOver(const std::string& units, const std::string& grid, const std::string& set,
                      const std::string& coefficient, const std::vector<std::string>& extra, const fs::path& out,
                      const std::string& gridUnits = "Meters") {
    std::vector<std::string> args{"run",          "--install-dir", Install().string(), "--analysis",
                                  File(units),    "--field",       "UID",              "--landcover",
                                  File(grid),     "--units",       gridUnits,          "--set",
                                  set,            "--coefficient", coefficient,        "--out",
                                  out.string(),   "--quiet",       "--yes"};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunQuaro(args);
  }

  std::string File(const std::string& name) const { return (root_ / name).string(); }
};

// A quadrilateral with one corner in each quarter of the square around
// (x, y) of half-side r, in ring order: always a simple polygon.
std::string RandomQuad(std::mt19937& random, double x, double y, double r) {
  // Each corner well away from the centre: the square of half-side 0.4 r
  // around it is inside, with cell centres in it.
  std::uniform_real_distribution<double> part(0.4, 0.95);
  const double signs[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
  std::vector<std::pair<double, double>> corners;
  for (const auto& sign : signs) corners.emplace_back(x + sign[0] * r * part(random), y + sign[1] * r * part(random));
  return PolygonWkt(corners);
}

TEST_F(UnroundedFigures, RangeHoldsTheEstimateAndScenariosKeepTheLandForEveryOptionRuleAndThreadCount) {
  std::mt19937 random(20240522);
  // 50 x 40 cells of 10 m, some without data.
  const GridSpec grid{32618, 500000, 4000000, 10, 50, 40};
  std::vector<std::uint8_t> cells;
  std::uniform_int_distribution<int> pick(0, std::size(kClasses) - 1);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int i = 0; i < grid.columns * grid.rows; ++i)
    cells.push_back(unit(random) < 0.03 ? 0 : static_cast<std::uint8_t>(kClasses[pick(random)]));
  WriteGrid(root_ / "lc.tif", grid, cells);

  // Units tile the grid in blocks of 10 x 10 cells, shifted 30 m east so
  // that the last column of them reaches beyond the grid; none overlaps another.
  std::vector<PolygonFeature> units;
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 5; ++column)
      units.push_back({RandomQuad(random, grid.west + 30 + 100 * column + 50, grid.north - 100 * row - 50, 50),
                       std::to_string(units.size() + 1)});
  WritePolygons(root_ / "units.shp", grid.epsg, "UID", AttributeType::Integer, units);
  // Three scenarios of two polygons each, overlapping the units and each other.
  std::vector<std::string> scenarioArgs;
  std::uniform_real_distribution<double> x(grid.west, grid.west + 500), y(grid.north - 400, grid.north);
  std::uniform_real_distribution<double> size(20, 120);
  for (int s = 0; s < 3; ++s) {
    const std::string name = "scenario" + std::to_string(s) + ".shp";
    WritePolygons(root_ / name, grid.epsg, "NAME", AttributeType::Text,
                  {{RandomQuad(random, x(random), y(random), size(random)), "a"},
                   {RandomQuad(random, x(random), y(random), size(random)), "b"}});
    scenarioArgs.insert(scenarioArgs.end(), {"--scenario", File(name) + "=" + std::to_string(kClasses[pick(random)])});
  }
  // Density bands, north to south: high, medium, low.
  WritePolygons(root_ / "density.shp", grid.epsg, "DENS", AttributeType::Real,
                {{RectangleWkt(grid.west - 100, grid.north - 130, grid.west + 700, grid.north + 100), "5000"},
                 {RectangleWkt(grid.west - 100, grid.north - 270, grid.west + 700, grid.north - 130), "500"},
                 {RectangleWkt(grid.west - 100, grid.north - 500, grid.west + 700, grid.north - 270), "10"}});
  // Coefficients with three decimals, Low <= Medium <= High.
  std::ostringstream rows;
  for (int value : kClasses) {
    double coefficients[3];
    for (double& c : coefficients) c = std::round(unit(random) * 100000) / 1000;
    std::sort(std::begin(coefficients), std::end(coefficients));
    rows << value << ",Class " << value << "," << coefficients[2] << "," << coefficients[1] << "," << coefficients[0]
         << "\n";
  }
  ImportSet("Random", rows.str());

  const std::vector<std::string> density{"--density", File("density.shp"), "--density-field", "DENS",
                                         "--high",    "1000",               "--low",           "200"};
  for (const std::string cellRule : {"centre", "fraction"}) {
    for (const std::string option : {"High", "Medium", "Low", "Calculate"}) {
      SCOPED_TRACE(cellRule + " " + option);
      std::vector<std::string> common{"--cells", cellRule};
      if (option == "Calculate") common.insert(common.end(), density.begin(), density.end());
      std::vector<std::string> withScenarios = common;
      withScenarios.insert(withScenarios.end(), scenarioArgs.begin(), scenarioArgs.end());
      withScenarios.push_back("--range");
      auto runWith = [&](std::vector<std::string> extra, const std::string& threads, const fs::path& out) {
        extra.insert(extra.end(), {"--threads", threads, "--layer-name", "result"});
        const QuaroResult r = RunOver("units.shp", "lc.tif", "Random", option, extra, out);
        EXPECT_EQ(r.exitCode, 0) << r.err;
      };
      const fs::path folder = OutFolder() / (cellRule + "_" + option);
      fs::create_directories(folder / "many");
      runWith(withScenarios, "1", folder / "one.gpkg");
      runWith(withScenarios, "8", folder / "many" / "result.shp");
      runWith(common, "1", folder / "plain.gpkg");

      // The GeoPackage keeps the areas as the run made them.
      const auto one = ReadNumberFields((folder / "one.gpkg").string(), "UID", "result");
      const auto many = ReadNumberFields((folder / "many" / "result.shp").string(), "UID");
      const auto plain = ReadNumberFields((folder / "plain.gpkg").string(), "UID", "result");
      ASSERT_EQ(one.size(), units.size());
      ASSERT_EQ(many.size(), units.size());
      int changed = 0;
      for (const auto& [key, fields] : one) {
        SCOPED_TRACE("unit " + key);
        ASSERT_TRUE(fields.at("TotHects") && fields.at("ISLoHec") && fields.at("ISHiHec"));
        const double low = *fields.at("ISLoHec"), estimate = *fields.at("TotISHec"), high = *fields.at("ISHiHec");
        EXPECT_LE(low, estimate);
        EXPECT_LE(estimate, high);
        if (option == "High") {
          EXPECT_EQ(estimate, high);
        } else if (option == "Low") {
          EXPECT_EQ(estimate, low);
        }
        EXPECT_LE(*fields.at("pctISLo"), *fields.at("pctIS"));
        EXPECT_LE(*fields.at("pctIS"), *fields.at("pctISHi"));
        // A scenario moves land between classes, never in or out of a unit.
        const double land = *plain.at(key).at("TotHects");
        EXPECT_NEAR(*fields.at("TotHects"), land, 1e-12 * land);
        changed += *plain.at(key).at("TotISHec") != estimate;
        // Eight threads write the same figures, rounded once into the shapefile.
        const UnitNumbers& written = many.at(key);
        for (const char* name : {"TotHects", "TotISHec", "ISLoHec", "ISHiHec"})
          EXPECT_EQ(*written.at(name), Written(*fields.at(name), 6)) << name;
        for (const char* name : {"pctIS", "pctISLo", "pctISHi"}) EXPECT_EQ(*written.at(name), *fields.at(name)) << name;
        EXPECT_LE(*written.at("ISLoHec"), *written.at("TotISHec"));
        EXPECT_LE(*written.at("TotISHec"), *written.at("ISHiHec"));
      }
      EXPECT_GT(changed, 0) << "no scenario changed a unit";
    }
  }
}

// 9 x 10 cells of 10 ft (0.2066040 acres) of class 21 at 20 %, a scenario
// of 2 x 2 of them to class 22 at 50 %: the land stays 0.206604 acres, the
// impervious area is 86 cells x 100 ft2 x 0.000022956 x 20 % + 4 x 100 x
// 0.000022956 x 50 % = 0.03948432 + 0.0045912 = 0.04407552 acres, 21.33 %.
TEST_F(UnroundedFigures, ScenarioOnAGridInFeetKeepsTheUnitsLandArea) {
  const GridSpec grid{2263, 1000000, 200000, 10, 12, 12};
  WriteGrid(root_ / "lc_ft.tif", grid, std::vector<std::uint8_t>(12 * 12, 21));
  WritePolygons(root_ / "unit_ft.shp", 2263, "UID", AttributeType::Integer,
                {{RectangleWkt(1000000, 200000 - 100, 1000090, 200000), "1"}});
  WritePolygons(root_ / "dev_ft.shp", 2263, "NAME", AttributeType::Text,
                {{RectangleWkt(1000020, 200000 - 60, 1000040, 200000 - 40), "a"}});
  ImportSet("Feet", "21,Open,20,20,20\n22,Low,50,50,50\n");
  const fs::path out = OutFolder() / "feet.shp";
  const QuaroResult r = RunOver("unit_ft.shp", "lc_ft.tif", "Feet", "Medium",
                                {"--scenario", File("dev_ft.shp") + "=22", "--range"}, out, "Feet");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const UnitNumbers unit = ReadNumberFields(out.string(), "UID").at("1");
  EXPECT_EQ(*unit.at("TotAcres"), 0.206604);
  EXPECT_EQ(*unit.at("TotISAcr"), 0.044076);
  EXPECT_EQ(*unit.at("pctIS"), 21.33);
  EXPECT_EQ(*unit.at("ISLoAcr"), 0.044076);
  EXPECT_EQ(*unit.at("ISHiAcr"), 0.044076);
}

// A parcel of 3 x 3 m inside one 10 m cell of a class at 12.5 %: 0.0009 ha
// of land, 0.0001125 ha impervious, 12.5 % (the shapefile writes the area
// to 6 decimals, the share exactly).
TEST_F(UnroundedFigures, SmallParcelByFractionsGetsItsClassesShareExactly) {
  const GridSpec grid{32618, 500000, 4000000, 10, 3, 3};
  WriteGrid(root_ / "lc_small.tif", grid, std::vector<std::uint8_t>(9, 21));
  WritePolygons(root_ / "parcel.shp", grid.epsg, "UID", AttributeType::Integer,
                {{RectangleWkt(500013, 4000000 - 17, 500016, 4000000 - 14), "1"}});
  ImportSet("Eighth", "21,Open,12.5,12.5,12.5\n");
  for (const std::string out : {"parcel.shp", "parcel.gpkg"}) {
    const QuaroResult r =
        RunOver("parcel.shp", "lc_small.tif", "Eighth", "Medium", {"--cells", "fraction"}, OutFolder() / out);
    ASSERT_EQ(r.exitCode, 0) << r.err;
  }
  const UnitNumbers shp = ReadNumberFields((OutFolder() / "parcel.shp").string(), "UID").at("1");
  EXPECT_EQ(*shp.at("TotHects"), 0.0009);
  // 0.0001125 lies on a half of the sixth decimal: either neighbour.
  EXPECT_NEAR(*shp.at("TotISHec"), 0.0001125, 0.5e-6 + 1e-12);
  EXPECT_EQ(*shp.at("pctIS"), 12.5);
  const UnitNumbers gpkg = ReadNumberFields((OutFolder() / "parcel.gpkg").string(), "UID", "parcel").at("1");
  // Parts of cells, from coordinates of six digits before the point.
  EXPECT_NEAR(*gpkg.at("TotHects"), 0.0009, 1e-9 * 0.0009);
  EXPECT_NEAR(*gpkg.at("TotISHec"), 0.0001125, 1e-9 * 0.0001125);
  EXPECT_EQ(*gpkg.at("pctIS"), 12.5);
}

// A class whose coefficients are out of order is named before the run
// measures anything, when the run asks for the range.
TEST_F(UnroundedFigures, SetOutOfOrderIsNamedWhenTheRangeIsAsked) {
  const GridSpec grid{32618, 500000, 4000000, 10, 3, 3};
  WriteGrid(root_ / "lc_order.tif", grid, std::vector<std::uint8_t>(9, 21));
  WritePolygons(root_ / "square.shp", grid.epsg, "UID", AttributeType::Integer,
                {{RectangleWkt(500000, 4000000 - 30, 500030, 4000000), "1"}});
  ImportSet("Upside down", "21,Open Space,10,20,30\n22,Low,60,45.5,25\n");
  auto run = [&](const std::vector<std::string>& extra) {
    std::vector<std::string> args{"run",       "--install-dir", Install().string(),    "--analysis", File("square.shp"),
                                  "--field",   "UID",           "--landcover",         File("lc_order.tif"),
                                  "--set",     "Upside down",   "--coefficient",       "Medium",
                                  "--out",     (OutFolder() / "order.shp").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunQuaro(args);
  };
  const QuaroResult ranged = run({"--range"});
  ASSERT_EQ(ranged.exitCode, 0) << ranged.err;
  EXPECT_TRUE(Contains(ranged.out + ranged.err,
                       "The coefficients of class 21 (Open Space: High 10, Medium 20, Low 30) are not in the order "
                       "Low <= Medium <= High: for a unit with land of this class, ISLoHec and ISHiHec may not hold "
                       "TotISHec between them."))
      << ranged.out << ranged.err;
  const QuaroResult plain = run({});
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  EXPECT_FALSE(Contains(plain.out + plain.err, "Low <= Medium <= High")) << plain.out << plain.err;
}

}  // namespace
}  // namespace quaro::test
