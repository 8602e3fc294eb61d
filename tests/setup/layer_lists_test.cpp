/*
 * Tests the functions that fill the layer and field lists, using an in-memory list control and no
 * dialog. CheckLayers lists the map's layers of one kind, stores each one's map position as item
 * data, and switches the Run button through a callback. GetFThemes decides by mode whether a layer
 * qualifies, and LoadFldsCombobox fills the list with the fields that the mode admits. The cases
 * also pin what happens with an empty map, an invalid layer and a missing name.
 */
#include <gtest/gtest.h>

#include "engine/bas_util.h"
#include "setup/layer_lists.h"
#include "setup_test_support.h"
#include "ui/memory_list_control.h"

namespace quaro::setup::test {
namespace {

using host::FieldType;
using host::GeometryType;

class LayerListsTest : public SetupTest {
 protected:
  // Records each call instead of switching a button. Comparing the whole vector therefore checks
  // the number of calls as well as the last state.
  RunButtonSwitch Switch() {
    return [this](bool enabled) { runButton.push_back(enabled); };
  }
  std::vector<bool> runButton;
  ui::MemoryListControl list;
};

TEST_F(LayerListsTest, MapWithoutLayersLeavesListEmptyAndDisablesRun) {
  // Put in so that an empty list afterwards shows it was cleared and not just left unfilled.
  list.AddItem("stale");
  CheckLayers(list, kFeatureLayerKind, *map, 0, Switch());
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(runButton, std::vector<bool>{false});
}

// Run depends on the map having layers, not on the list having entries: two layers that don't
// qualify still enable it.
TEST_F(LayerListsTest, MapWithoutPolygonLayerGivesEmptyListButEnablesRun) {
  map->AddLayer(host::MakeFeatureLayer("roads", GeometryType::Polyline, {{"NAME", FieldType::Text}}));
  map->AddLayer(host::MakeRasterLayer("grid", 2, 2, {0, 0, 2, 2}));
  CheckLayers(list, kFeatureLayerKind, *map, 0, Switch());
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(runButton, std::vector<bool>{true});
}

TEST_F(LayerListsTest, ListsQualifyingLayersWithMapPositionsAndSelectsTheFirst) {
  AddSampleLayers();
  auto broken = host::MakePolygonLayer("broken", {{"ID", FieldType::Integer}});
  // An invalid layer is left out of the list but still takes up a position in the map, so the item
  // data jumps from 0 to 3.
  broken->SetValid(false);
  map->AddLayer(broken);
  map->AddLayer(host::MakePolygonLayer("watersheds", {{"ID", FieldType::Integer}}));
  // Top to bottom: watersheds, broken, landcover, watersheds, newparcels.
  CheckLayers(list, kFeatureLayerKind, *map, 0, Switch());
  EXPECT_EQ(list.Texts(), (std::vector<std::string>{"watersheds", "watersheds", "newparcels"}));
  EXPECT_EQ(list.ItemData(0), 0);
  EXPECT_EQ(list.ItemData(1), 3);
  EXPECT_EQ(list.ItemData(2), 4);
  EXPECT_EQ(list.SelectedIndex(), 0);

  CheckLayers(list, kRasterLayerKind, *map, 0, Switch());
  EXPECT_EQ(list.Texts(), std::vector<std::string>{"landcover"});
  EXPECT_EQ(list.ItemData(0), 2);
  // A kind that isn't known gives an empty result and no error.
  EXPECT_EQ(GetLayerIndex("GroupLayer", *map, 0), std::vector<LayerEntry>{});
}

TEST_F(LayerListsTest, FilterModesDecideLayersAndFields) {
  auto doubles = host::MakePolygonLayer("doubles", {{"AREA", FieldType::Double}});
  auto singles = host::MakePolygonLayer("singles", {{"RATIO", FieldType::Single}});
  auto texts = host::MakePolygonLayer("texts", {{"NAME", FieldType::Text}, {"WHEN", FieldType::Date}});
  map->AddLayer(texts);
  map->AddLayer(singles);
  map->AddLayer(doubles);

  // `listed` is the answer for the layer as a whole and `fields` the content of its field list.
  // The two are decided separately and can disagree, as in the second row below.
  struct Case {
    const char* layer;
    std::int16_t mode;
    bool listed;
    std::vector<std::string> fields;
  };
  // In these rows mode 1 takes Double and Single fields and refuses Text and Date. Mode 2 offers
  // Text but not Date, so "texts" shows NAME alone. Mode 0 lets everything through, including OID
  // and Shape, which the test didn't define itself.
  const std::vector<Case> cases = {
      {"doubles", 1, true, {"AREA"}},
      {"doubles", 2, true, {}},  // listed as analysis layer, yet no analysis field
      {"singles", 1, true, {"RATIO"}},
      {"singles", 2, false, {}},
      {"texts", 1, false, {}},
      {"texts", 2, true, {"NAME"}},
      {"texts", 7, false, {"NAME"}},
      {"texts", 0, true, {"OID", "Shape", "NAME", "WHEN"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.layer) + " mode " + std::to_string(c.mode));
    auto layer = host::AsFeatureLayer(engine::FindLayer(c.layer, *map));
    EXPECT_EQ(GetFThemes(*layer, c.mode), c.listed);
    LoadFldsCombobox(list, c.layer, *map, c.mode);
    EXPECT_EQ(list.Texts(), c.fields);
    // Unlike the layer list, which selects its first entry, a field list starts with nothing
    // selected.
    EXPECT_EQ(list.SelectedIndex(), -1);
  }
}

TEST_F(LayerListsTest, FieldListOfNoLayerIsEmptyAndOfAMissingLayerIsReported) {
  AddSampleLayers();
  list.AddItem("stale");
  // An empty name means that no layer is chosen: the list is cleared and nothing is reported. A
  // name the map doesn't have also clears the list, but leaves one error report.
  LoadFldsCombobox(list, "", *map, 2);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_TRUE(reports.empty());

  LoadFldsCombobox(list, "gone", *map, 2);
  EXPECT_EQ(list.Count(), 0);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("LoadFldsCombobox basISModelUtil"), std::string::npos) << reports[0];
}

}  // namespace
}  // namespace quaro::setup::test
