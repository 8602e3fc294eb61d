// The output layer a run leaves in the map, over the GDAL host: the
// aliases of its result fields and the selection of the units marked "N",
// now that the output is written in one pass and opened again from its
// files.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine_run.h"

namespace quaro::test {
namespace {

TEST(OutputLayer, CarriesTheResultAliasesAndSelectsTheIncompleteUnits) {
  EngineRun run;
  run.landCover = "lc_hole.tif";  // the first unit on a cell without data
  ASSERT_TRUE(run.Run()) << run.prompts.Describe();
  host::FeatureLayerPtr output;
  for (int i = 0; i < run.application->Map().LayerCount(); ++i)
    if (run.application->Map().Layer(i)->Name() == "result") output = host::AsFeatureLayer(run.application->Map().Layer(i));
  ASSERT_TRUE(output);
  for (const auto& [field, alias] : {std::pair<std::string, std::string>{"UID", "UID"},
                                     {"TotHects", "TotalHectares"},
                                     {"TotISHec", "TotalISHectares"},
                                     {"pctIS", "pctIS"},
                                     {"Complete", "Complete"}}) {
    EXPECT_EQ(output->FieldAlias(field), alias) << field;
  }

  host::FeatureClassPtr table = output->FeatureClass();
  ASSERT_TRUE(table);
  const int complete = table->FindField("Complete");
  ASSERT_GE(complete, 0);
  std::set<std::int64_t> incomplete;
  std::int64_t units = 0;
  for (auto cursor = table->Search(); const host::Row* row = cursor->Next(); ++units)
    if (host::ValueToText(row->Get(complete)) == "N") incomplete.insert(row->Oid());
  EXPECT_EQ(incomplete.size(), 1u);
  const std::vector<std::int64_t> selected = output->SelectedOids();
  EXPECT_EQ(std::set<std::int64_t>(selected.begin(), selected.end()), incomplete);
  EXPECT_LT(static_cast<std::int64_t>(incomplete.size()), units);
}

}  // namespace
}  // namespace quaro::test
