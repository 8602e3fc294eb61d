// Scenarios applied one after the other on the GDAL host, on a 6 x 4 grid
// of 10 m cells small enough to work every area out by hand: where two
// scenarios hold a cell the later one takes it, and a scenario whose cells
// later ones hold changes nothing.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "engine/cls_is_ds_adjustment.h"
#include "engine/cls_is_get_lc_area.h"
#include "host/gdal/gdal_host.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"
#include "ui/scripted_prompts.h"

namespace quaro::test {
namespace {

namespace fs = std::filesystem;

// Unit -> field name -> value, of the "area" and "ISarea" fields.
using Areas = std::map<std::string, std::map<std::string, double>>;

// Rows from the north; 0.01 ha a cell.
constexpr const char* kLandCover =
    "ncols 6\nnrows 4\nxllcorner 0\nyllcorner 0\ncellsize 10\nNODATA_value 0\n"
    "11 21 21 22 22 41\n"
    "11 21 21 22 22 41\n"
    "41 41 22 22 21 21\n"
    "41 41 22 22 21 21\n";

std::string Rectangle(double x0, double y0, double x1, double y1) {
  auto point = [](double x, double y) { return "[" + std::to_string(x) + "," + std::to_string(y) + "]"; };
  return R"({"type":"Polygon","coordinates":[[)" + point(x0, y0) + "," + point(x1, y0) + "," + point(x1, y1) + "," +
         point(x0, y1) + "," + point(x0, y0) + "]]}";
}

// A GeoJSON layer of rectangles with one text field; crs names another
// projection than the default WGS 84.
void WriteLayer(const fs::path& path, const std::string& field,
                const std::vector<std::pair<std::string, std::string>>& features, const std::string& crs = "") {
  std::string text = R"({"type":"FeatureCollection",)";
  if (!crs.empty()) text += R"("crs":{"type":"name","properties":{"name":")" + crs + R"("}},)";
  text += R"("features":[)";
  for (std::size_t i = 0; i < features.size(); ++i) {
    text += std::string(i ? "," : "") + R"({"type":"Feature","properties":{")" + field + R"(":")" +
            features[i].first + R"("},"geometry":)" + features[i].second + "}";
  }
  WriteFile(path, text + "]}");
}

class ScenarioOverlap : public ::testing::Test {
 protected:
  ScenarioOverlap() {
    fs::create_directories(dir_ / "temp");
    WriteFile(dir_ / "lc.asc", kLandCover);
    WriteLayer(dir_ / "units.geojson", "UNIT", {{"A", Rectangle(0, 0, 30, 40)}, {"B", Rectangle(30, 0, 60, 40)}});
    // Columns 1-3, rows 0-2.
    WriteLayer(dir_ / "first.geojson", "PLAN", {{"s", Rectangle(10, 10, 40, 40)}});
    // Edges along cell centres: columns 3-4 (not 2, whose centres lie on
    // the west edge), rows 1-3 (row 1's centres lie on the north edge).
    WriteLayer(dir_ / "second.geojson", "PLAN", {{"s", Rectangle(25, 0, 45, 25)}});
    WriteLayer(dir_ / "second_mercator.geojson", "PLAN", {{"s", Rectangle(25, 0, 45, 25)}}, "urn:ogc:def:crs:EPSG::3857");
    // Column 1, rows 0-1: inside first.
    WriteLayer(dir_ / "small.geojson", "PLAN", {{"s", Rectangle(10, 20, 20, 40)}});
    // Column 5, row 3: apart from first.
    WriteLayer(dir_ / "corner.geojson", "PLAN", {{"s", Rectangle(50, 0, 60, 10)}});

    application_ = host::gdal::MakeGdalApplication();
    units_ = Add("units.geojson");
    landCover_ = host::AsRasterLayer(host::gdal::OpenLayerFromFile((dir_ / "lc.asc").string()));
    application_->Map().AddLayer(landCover_);
    // Whole tens: impervious areas have three decimals.
    for (const auto& [value, name, percent] : {std::tuple{11, "Water", 0.0}, std::tuple{21, "Open", 20.0},
                                                std::tuple{22, "Low", 50.0}, std::tuple{23, "Medium", 70.0},
                                                std::tuple{41, "Forest", 0.0}}) {
      LandClass landClass;
      landClass.value = value;
      landClass.name = name;
      landClass.high = landClass.medium = landClass.low = percent;
      classes_.Add(landClass);
    }
  }

  engine::LandCoverRun LandCover() const {
    return {dir_.path().string(), landCover_, &classes_, PopDensityOption::Medium, GridUnit::Meters};
  }

  host::FeatureLayerPtr Add(const std::string& file) {
    auto layer = host::AsFeatureLayer(host::gdal::OpenLayerFromFile((dir_ / file).string()));
    application_->Map().AddLayer(layer);
    return layer;
  }

  host::TablePtr Tabulate() {
    engine::clsISGetLCArea tabulator(*application_, prompts_);
    return tabulator.isGetLCArea({LandCover(), units_, "UNIT", "tmpZone" + Next(), "areaTemp" + Next()});
  }

  host::TablePtr Apply(const host::TablePtr& table, const host::FeatureLayerPtr& scenario, std::int32_t target,
                       const std::vector<host::FeatureLayerPtr>& later = {}) {
    engine::clsISDSAdjustment adjustment(*application_, prompts_);
    const std::string n = Next();
    return adjustment.isDSAdjustment(
        {LandCover(), table, scenario, units_, "UNIT", target, "dsZone" + n, "dsarea" + n, "dsInt" + n, later});
  }

  // Every call gets names of its own in "temp".
  std::string Next() { return std::to_string(++calls_); }

  TempDir dir_;
  ui::ScriptedPrompts prompts_;
  std::shared_ptr<host::gdal::GdalApplication> application_;
  host::FeatureLayerPtr units_;
  host::RasterLayerPtr landCover_;
  LandClasses classes_;
  int calls_ = 0;
};

Areas AreasOf(const host::TablePtr& table) {
  Areas areas;
  if (!table) return areas;
  for (auto cursor = table->Search(); const host::Row* row = cursor->Next();) {
    auto& unit = areas[host::ValueToText(row->Get(1))];
    for (int f = 2; f < table->FieldCount(); ++f) {
      const host::Value& value = row->Get(f);
      unit[table->Field(f).name] = host::IsNull(value) ? 0 : host::ValueToDouble(value);
    }
  }
  return areas;
}

TEST_F(ScenarioOverlap, LaterScenarioTakesTheCellsBothHoldAndNoClassGoesNegative) {
  host::TablePtr table = Tabulate();
  ASSERT_NE(table, nullptr) << prompts_.Describe();
  const host::FeatureLayerPtr first = Add("first.geojson");
  const host::FeatureLayerPtr second = Add("second.geojson");
  ASSERT_EQ(Apply(table, first, 23, {second}), table) << prompts_.Describe();
  ASSERT_EQ(Apply(table, second, 11), table) << prompts_.Describe();

  // A: first takes columns 1-2 of rows 0-2 (21 x4, 41, 22); second takes
  // none of A. B: second takes columns 3-4 of rows 1-3 (22 x4, 21 x2),
  // first only what is left of column 3, row 0 (22).
  const Areas expected = {
      {"A",
       {{"area-11", 0.02}, {"ISarea-11", 0}, {"area-21", 0}, {"ISarea-21", 0}, {"area-22", 0.01},
        {"ISarea-22", 0.005}, {"area-41", 0.03}, {"ISarea-41", 0}, {"area-23", 0.06}, {"ISarea-23", 0.042}}},
      {"B",
       {{"area-11", 0.06}, {"ISarea-11", 0}, {"area-21", 0.02}, {"ISarea-21", 0.004}, {"area-22", 0.01},
        {"ISarea-22", 0.005}, {"area-41", 0.02}, {"ISarea-41", 0}, {"area-23", 0.01}, {"ISarea-23", 0.007}}},
  };
  const Areas got = AreasOf(table);
  ASSERT_EQ(got.size(), expected.size());
  for (const auto& [unit, fields] : expected) {
    double land = 0;
    for (const auto& [name, value] : fields) {
      ASSERT_TRUE(got.at(unit).count(name)) << unit << " " << name;
      EXPECT_NEAR(got.at(unit).at(name), value, 1e-12) << unit << " " << name;
      EXPECT_GE(got.at(unit).at(name), -1e-12) << unit << " " << name;
      if (name.rfind("area-", 0) == 0) land += got.at(unit).at(name);
    }
    EXPECT_NEAR(land, 0.12, 1e-12) << unit;  // 12 cells, as tabulated
  }
  EXPECT_TRUE(prompts_.Messages().empty()) << prompts_.Describe();
}

TEST_F(ScenarioOverlap, ScenarioThatLaterOnesCoverChangesNothing) {
  struct Case {
    std::string earlier, later;
  };
  for (const Case& c : {Case{"first.geojson", "first.geojson"},   // the same row twice
                        Case{"small.geojson", "first.geojson"},   // inside the later one
                        Case{"first.geojson", "units.geojson"}})  // the analysis layer itself
  {
    SCOPED_TRACE(c.earlier + " then " + c.later);
    const host::FeatureLayerPtr earlier = c.earlier == "units.geojson" ? units_ : Add(c.earlier);
    const host::FeatureLayerPtr later = c.later == "units.geojson" ? units_ : Add(c.later);
    host::TablePtr alone = Tabulate();
    const Areas tabulated = AreasOf(alone);
    ASSERT_EQ(Apply(alone, later, 11), alone);
    ASSERT_NE(AreasOf(alone), tabulated);

    host::TablePtr table = Tabulate();
    ASSERT_EQ(Apply(table, earlier, 23, {later}), table);
    // Untouched: not even the target class's fields are added.
    EXPECT_EQ(AreasOf(table), tabulated);
    ASSERT_EQ(Apply(table, later, 11), table);
    EXPECT_EQ(AreasOf(table), AreasOf(alone));
    EXPECT_TRUE(prompts_.Messages().empty()) << prompts_.Describe();
  }
}

TEST_F(ScenarioOverlap, OnlyLaterScenariosThatTakePartAndOverlapChangeAnEarlierOne) {
  struct Case {
    std::string file;
    bool claims;
  };
  for (const Case& c : {Case{"corner.geojson", false},           // apart
                        Case{"second_mercator.geojson", false},  // another projection: left out of the run
                        Case{"second.geojson", true}}) {
    SCOPED_TRACE(c.file);
    const host::FeatureLayerPtr first = Add("first.geojson");
    host::TablePtr alone = Tabulate();
    ASSERT_EQ(Apply(alone, first, 23), alone);
    host::TablePtr table = Tabulate();
    ASSERT_EQ(Apply(table, first, 23, {Add(c.file)}), table);
    if (c.claims) {
      EXPECT_NE(AreasOf(table), AreasOf(alone));
    } else {
      EXPECT_EQ(AreasOf(table), AreasOf(alone));  // bit for bit
    }
    EXPECT_TRUE(prompts_.Messages().empty()) << prompts_.Describe();
  }
}

}  // namespace
}  // namespace quaro::test
