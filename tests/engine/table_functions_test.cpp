// The area and summary tables, as the run makes them (in memory).

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/cls_is_table_functions.h"
#include "engine_fakes.h"
#include "host/gdal/gdal_workspace.h"
#include "host/memory/memory_host.h"
#include "support/temp_dir.h"
#include "ui/scripted_prompts.h"

namespace quaro::test {
namespace {

namespace fs = std::filesystem;
using host::FieldType;

// Includes the field at index 0, which the table has ahead of the ones a caller asks for; the
// tests skip it or count from 1.
std::vector<std::string> FieldNames(const host::ITable& table) {
  std::vector<std::string> names;
  for (int i = 0; i < table.FieldCount(); ++i) names.push_back(table.Field(i).name);
  return names;
}

// Runs the table functions against an in-memory application with a GDAL workspace factory. The
// order of the members matters: tables_ is built from application_ and prompts_, so it comes after
// them, and workspaces_ is declared before the application that is given its address, so it is
// destroyed later.
class TableFunctionsTest : public ::testing::Test {
 protected:
  TableFunctionsTest() {
    // createDBF looks for "temp" under the folder it is given and reports it when it is missing,
    // so it has to be there first.
    fs::create_directories(dir_ / "temp");
    application_.SetWorkspaceFactory(&workspaces_);
  }

  RecordedReports reports_;
  TempDir dir_;
  host::gdal::GdalWorkspaceFactory workspaces_;
  host::MemoryApplication application_;
  ui::ScriptedPrompts prompts_;
  engine::clsISTableFunctions tables_{application_, prompts_};
};

TEST_F(TableFunctionsTest, CreateDBFMakesOnePairOfAreaFieldsPerTabulatedClass) {
  auto tabulated = host::MakeTable("tab", {{"zone", FieldType::Integer},
                                           {"VALUE_11", FieldType::Double},
                                           {"VALUE_21", FieldType::Double}});
  // The 6 is the full field count: the leading field, the unit field and two for each of the two
  // classes. The class numbers come from the part of the VALUE_ names after the underscore.
  host::TablePtr table = tables_.createDBF("areaTemp", "SHED_ID", 6, *tabulated, dir_.path().string());
  ASSERT_TRUE(table) << (reports_.Reports().empty() ? "" : reports_.Reports().front());
  std::vector<std::string> names = FieldNames(*table);
  ASSERT_EQ(names.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(names.begin() + 1, names.end()),
            (std::vector<std::string>{"SHED_ID", "area-11", "ISarea-11", "area-21", "ISarea-21"}));
  EXPECT_EQ(table->Field(1).type, FieldType::Text);
  EXPECT_EQ(table->Field(2).type, FieldType::Double);
  EXPECT_EQ(table->Field(2).precision, 18);
  EXPECT_EQ(table->Field(2).scale, 6);
  // Held in memory: "temp" gets it only when a run keeps its tables.
  EXPECT_FALSE(fs::exists(dir_ / "temp" / "areaTemp.dbf"));
  // The table names "temp" as its workspace although no file has been written there.
  EXPECT_EQ(table->WorkspacePath(), (dir_ / "temp").string());
}

TEST_F(TableFunctionsTest, CreateDBFReportsAClassFieldWithoutUnderscoreAndAMissingFolder) {
  // Without an underscore there is no class number to take from the name, so the result is empty
  // and the failure goes to the error reports.
  auto tabulated = host::MakeTable("tab", {{"zone", FieldType::Integer}, {"VALUE11", FieldType::Double}});
  EXPECT_FALSE(tables_.createDBF("areaTemp", "SHED_ID", 4, *tabulated, dir_.path().string()));
  ASSERT_EQ(reports_.Reports().size(), 1u);
  EXPECT_NE(reports_.Reports()[0].find("createDBF clsISTableFunction"), std::string::npos);

  auto good = host::MakeTable("tab", {{"zone", FieldType::Integer}, {"VALUE_11", FieldType::Double}});
  // A missing folder also gives an empty result, but the user is told of it through a prompt
  // message.
  EXPECT_FALSE(tables_.createDBF("areaTemp", "SHED_ID", 4, *good, (dir_ / "nowhere").string()));
  ASSERT_EQ(prompts_.Messages().size(), 1u);
  EXPECT_EQ(prompts_.Messages()[0].text, "Folder does not exist: \r" + (dir_ / "nowhere" / "temp").string());
}

TEST_F(TableFunctionsTest, SumTableFoldsDensityPiecesBackIntoUnitsInOrderOfFirstOccurrence) {
  auto pieces = host::MakeTable("pieces", {{"new_SHED", FieldType::Text, 18},
                                           {"area-21", FieldType::Double},
                                           {"ISarea-21", FieldType::Double}});
  // A piece is named by its unit, a "#" and a number. B comes before A to show that the result is
  // not sorted, and the two A pieces add up to 2 + 3 = 5 and 1 + 0.5 = 1.5.
  pieces->AddRow({std::string("B#2"), 1.5, 0.25});
  pieces->AddRow({std::string("A#1"), 2.0, 1.0});
  pieces->AddRow({std::string("A#3"), 3.0, 0.5});
  // The unit is everything before the "#", so AB must stay apart from A although it begins with
  // the same letter.
  pieces->AddRow({std::string("AB#1"), 7.0, 7.0});
  host::TablePtr summed = tables_.SumTable(*pieces, "areaTab", "new_SHED", "SHED_ID", dir_.path().string());
  ASSERT_TRUE(summed);
  EXPECT_EQ(FieldNames(*summed)[1], "SHED_ID");
  std::vector<std::vector<std::string>> rows;
  for (auto cursor = summed->Search(); const host::Row* row = cursor->Next();) {
    rows.push_back({host::ValueToText(row->Get(1)), host::ValueToText(row->Get(2)), host::ValueToText(row->Get(3))});
  }
  EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{"B", "1.5", "0.25"}, {"A", "5", "1.5"}, {"AB", "7", "7"}}));
}

TEST_F(TableFunctionsTest, SumTableOfNoPiecesIsAnEmptyTableWithTheSummaryFields) {
  auto pieces = host::MakeTable("pieces", {{"new_SHED", FieldType::Text, 18}, {"area-21", FieldType::Double}});
  host::TablePtr summed = tables_.SumTable(*pieces, "areaTab", "new_SHED", "SHED_ID", dir_.path().string());
  ASSERT_TRUE(summed);
  // No pieces is not a failure: the caller still gets a table, with its fields in place and no
  // rows.
  EXPECT_EQ(summed->RowCount(), 0);
  EXPECT_EQ(FieldNames(*summed).back(), "area-21");
}

}  // namespace
}  // namespace quaro::test
