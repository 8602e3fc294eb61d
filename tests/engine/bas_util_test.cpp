/*
 * Checks the lookups of layers and fields by name, and the copying of features into an analysis
 * layer. Most of it runs on layers and tables held in memory; one dBASE table is made through GDAL
 * in a temporary folder, because its shortened field names are what is being tested. The scripted
 * prompts collect the messages the engine would show, and the copy tests count them to tell a
 * quiet run from one with complaints.
 */
#include <gtest/gtest.h>

#include "engine/bas_util.h"
#include "engine_fakes.h"
#include "host/gdal/gdal_workspace.h"
#include "host/memory/memory_host.h"
#include "support/temp_dir.h"
#include "ui/scripted_prompts.h"

namespace quaro::test {
namespace {

using host::FieldType;

host::MemoryFeatureLayerPtr Named(const std::string& name) { return host::MakePolygonLayer(name, {}); }

TEST(FindLayer, LastOfSameNamedLayersAndGroupMembersOneLevelDeep) {
  host::MemoryMap map;
  auto first = Named("sheds");
  auto second = Named("sheds");
  auto group = std::make_shared<host::MemoryGroupLayer>("basemaps");
  auto member = Named("roads");
  group->Add(member);
  map.AddLayer(first);
  map.AddLayer(group);
  map.AddLayer(second);  // on top: position 0, so searched first

  // From the top the map holds second, the group, then first. Getting first back shows that the
  // search goes on past a match, so the lowest of two layers with one name wins.
  EXPECT_EQ(engine::FindLayer("sheds", map), first);
  EXPECT_EQ(engine::FindLayer("roads", map), member);
  // A group is searched for its members but is not itself a result, and the next check shows that
  // case matters in layer names.
  EXPECT_EQ(engine::FindLayer("basemaps", map), nullptr);
  EXPECT_EQ(engine::FindLayer("Sheds", map), nullptr);
}

TEST(SetFieldName, PredictsTheShapefileNameOfLongFields) {
  // The long names here become their first eight characters, an underscore and a number counted
  // from 0 in field order. SHORTNAME1 has exactly ten characters, so it stays whole and uses up no
  // number: WATERSHED_NAME before it gets 1 and WATERSHED_AREA after it gets 2.
  auto table = host::MakeTable("t", {{"WATERSHED_ID", FieldType::Text},
                                     {"WATERSHED_NAME", FieldType::Text},
                                     {"SHORTNAME1", FieldType::Text},
                                     {"WATERSHED_AREA", FieldType::Double}});
  ui::ScriptedPrompts prompts;
  struct Case {
    std::string name, expected;
  };
  for (const Case& c : {Case{"SHORTNAME1", "SHORTNAME1"}, Case{"WATERSHED_ID", "WATERSHE_0"},
                        Case{"WATERSHED_NAME", "WATERSHE_1"}, Case{"WATERSHED_AREA", "WATERSHE_2"},
                        Case{"WATERSHED_NONE", ""}}) {
    EXPECT_EQ(engine::SetFieldName(c.name, *table, prompts), c.expected) << c.name;
  }
}

// A GeoPackage-like table keeps long names; a dBASE table the run makes
// stores them in ten characters and keeps the given name as the alias.
TEST(StoredFieldName, LongNamesAreFoundAsTheTableHoldsThem) {
  TempDir dir;
  auto dbase = host::gdal::GdalWorkspaceFactory().OpenFromFile(dir.path().string())->CreateTable(
      "fragments", {engine::CreateFields("OID", "OID", FieldType::ObjectId, 4, 0, 0),
                    engine::CreateFields("UID", "UID", FieldType::Integer, 9, 0, 0),
                    engine::CreateFields("WATERSHED_CODE", "WATERSHED_CODE", FieldType::Integer, 9, 0, 0),
                    engine::CreateFields("WATERSHED_NAME", "WATERSHED_NAME", FieldType::Text, 20, 0, 0)});
  auto layer = host::MakeTable("sheds", {{"UID", FieldType::Integer}, {"WATERSHED_NAME", FieldType::Text}});
  struct Case {
    std::string name, inDbase, inLayer;
  };
  // The answer is in the table's own spelling: "uid" finds UID, so case doesn't matter here. A
  // name may be given in its long form or as stored, which is why WATERSHE_1 is found in the dBASE
  // table but not in the layer. An empty text means the table has no such field.
  for (const Case& c : {Case{"UID", "UID", "UID"}, Case{"uid", "UID", "UID"}, Case{"WATERSHED_CODE", "WATERSHE_0", ""},
                        Case{"WATERSHED_NAME", "WATERSHE_1", "WATERSHED_NAME"}, Case{"WATERSHED_AREA", "", ""},
                        Case{"WATERSHE_1", "WATERSHE_1", ""}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(engine::StoredFieldName(c.name, *dbase), c.inDbase);
    EXPECT_EQ(engine::StoredFieldName(c.name, *layer), c.inLayer);
  }
}

TEST(CopyFeatures, CopiesShapesAndGroupingValuesFlushingEveryHundred) {
  auto source = host::MakePolygonLayer("src", {{"NAME", FieldType::Text}, {"KEY", FieldType::Integer}});
  // The keys run 0 to 6 over and over, so a copy that lost or repeated values would most likely
  // miss the sum checked below: 35 full rounds of 21 and then 0 + 1 + 2 + 3 + 4, 745 in all.
  for (int i = 0; i < 250; ++i) {
    source->AddFeature(host::MakeRectangle(i, 0, i + 1, 1), {std::string("n"), std::int64_t{i % 7}});
  }
  auto target = host::MakePolygonLayer("tempAnalysis", {{"analyfld", FieldType::Integer}});
  ui::ScriptedPrompts prompts;
  engine::CopyFeatures(target->MemoryClass().get(), source->MemoryClass().get(), "KEY", prompts);

  EXPECT_EQ(target->MemoryClass()->RowCount(), 250);
  // After the 100th and 200th inserts, at the end, and the cursor's close.
  EXPECT_EQ(target->MemoryClass()->BufferedFlushes(), 4);
  std::int64_t sum = 0;
  for (auto cursor = target->MemoryClass()->Search(); const host::Row* row = cursor->Next();) {
    // Field 2 is analyfld, where the values of the source's KEY must arrive although the two names
    // differ.
    sum += std::get<std::int64_t>(row->Get(2));
    EXPECT_FALSE(row->Shape().IsEmpty());
  }
  std::int64_t expected = 0;
  for (int i = 0; i < 250; ++i) expected += i % 7;
  EXPECT_EQ(sum, expected);
  EXPECT_TRUE(prompts.Messages().empty());
}

TEST(CopyFeatures, AMissingGroupingFieldIsShownPerFeatureAndTheShapesStillArrive) {
  auto source = host::MakePolygonLayer("src", {{"KEY", FieldType::Integer}});
  source->AddFeature(host::MakeRectangle(0, 0, 1, 1), {std::int64_t{1}});
  source->AddFeature(host::MakeRectangle(1, 0, 2, 1), {std::int64_t{2}});
  auto target = host::MakePolygonLayer("tempAnalysis", {{"analyfld", FieldType::Integer}});
  RecordedReports reports;
  ui::ScriptedPrompts prompts;
  engine::CopyFeatures(target->MemoryClass().get(), source->MemoryClass().get(), "NOKEY", prompts);
  EXPECT_EQ(target->MemoryClass()->RowCount(), 2);
  // Two features give two messages: the copy carries on after the first complaint instead of
  // stopping there.
  EXPECT_EQ(prompts.Messages().size(), 2u) << prompts.Describe();
}

}  // namespace
}  // namespace quaro::test
