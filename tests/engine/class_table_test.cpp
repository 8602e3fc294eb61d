// The class table's CSV form and the per-unit extras it and the added
// fields are made from, on small tables worked out by hand.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/area_table.h"
#include "engine/class_table_csv.h"
#include "engine/class_table_stream.h"
#include "engine/unit_extras.h"
#include "params/run_request.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"
#include "util/error.h"

namespace quaro::test {
namespace {

namespace fs = std::filesystem;
using host::FieldType;

TEST(ClassTableCsv, FieldsAreQuotedOnlyWhereRfc4180AsksAndNumbersUseAPoint) {
  const std::pair<std::string, std::string> fields[] = {
      {"Forest", "Forest"},
      {"", ""},
      {"Open, Space", "\"Open, Space\""},
      {"Open \"Space\"", "\"Open \"\"Space\"\"\""},
      {"two\r\nlines", "\"two\r\nlines\""},
      {"For\xc3\xaat", "For\xc3\xaat"},  // UTF-8 as it is
  };
  for (const auto& [text, written] : fields) EXPECT_EQ(engine::CsvField(text), written) << text;

  const std::pair<double, std::string> numbers[] = {
      {0, "0"},
      {-0.0, "0"},
      {0.12, "0.12"},
      {1234.5678, "1234.5678"},
      {1.0 / 3, "0.333333333333333"},       // 15 significant digits
      {2.0 / 3 * 1e6, "666666.666666667"},  // rounded at the 15th
      {0.0000001, "1e-07"},
      {0.1 + 0.2, "0.3"},                                    // 0.30000000000000004 to 15 digits
      {0.000123456789012345678, "0.000123456789012346"},  // leading zeros don't count
      {123456789012345678.0, "1.23456789012346e+17"},
  };
  for (const auto& [value, written] : numbers) EXPECT_EQ(engine::CsvNumber(value), written) << written;
}

TEST(ClassTableCsv, RowsFollowTheHeaderEachClosedByCrLf) {
  TempDir dir;
  const fs::path path = dir.path() / "classes.csv";
  engine::CsvClassTable table(path.string());
  table.Add({"A 1", 21, "Open, Space", 0.25, 0.05});
  table.Add({"A 1", 41, "Forest", 1.5, 0});
  table.Close();
  EXPECT_EQ(ReadFile(path),
            "unit,class_value,class_name,land_area,impervious_area\r\n"
            "A 1,21,\"Open, Space\",0.25,0.05\r\n"
            "A 1,41,Forest,1.5,0\r\n");
  EXPECT_THROW(engine::CsvClassTable((dir.path() / "missing" / "t.csv").string()), Error);
}

TEST(ClassTableCsv, ABlockOfRowsIsWrittenInItsOrder) {
  // Enough rows that the block is made in pieces: every line must still
  // come where its row stood, the unit numbers counting up line by line.
  TempDir dir;
  const fs::path path = dir.path() / "block.csv";
  constexpr int kRows = 50000;
  std::vector<std::string> units;
  for (int i = 0; i < kRows; ++i) units.push_back(std::to_string(i));
  std::vector<engine::ClassTableRow> rows;
  for (int i = 0; i < kRows; ++i) rows.push_back({units[i], 21, "Open", 0.5, 0.25});
  engine::CsvClassTable table(path.string());
  table.Add({"first", 11, "Water", 1, 0});
  table.AddRows(rows);
  table.Close();
  std::istringstream lines(ReadFile(path));
  std::string line;
  std::getline(lines, line);
  std::getline(lines, line);
  EXPECT_EQ(line, "first,11,Water,1,0\r");
  int expected = 0;
  while (std::getline(lines, line)) {
    ASSERT_EQ(line, std::to_string(expected) + ",21,Open,0.5,0.25\r");
    ++expected;
  }
  EXPECT_EQ(expected, kRows);
}

host::FieldDef Number(const std::string& name) {
  host::FieldDef field;
  field.name = field.alias = name;
  field.type = FieldType::Double;
  field.length = 18;
  field.precision = 18;
  field.scale = 6;
  return field;
}

// An area table's fields: the object id, a text key "UNIT", then these areas.
std::vector<host::FieldDef> AreaFields(const std::vector<std::string>& areas) {
  host::FieldDef oid;
  oid.name = "OID";
  oid.type = FieldType::ObjectId;
  host::FieldDef key;
  key.name = "UNIT";
  key.type = FieldType::Text;
  key.length = 18;
  std::vector<host::FieldDef> fields = {oid, key};
  for (const std::string& area : areas) fields.push_back(Number(area));
  return fields;
}

// Unit "u1": 2 ha of class 21 (Low 10 %, High 30 %) and 1 ha of class 41
// (Low 0.25 %, High 1 %): Low 0.2 + 0.0025, High 0.6 + 0.01. Unit "u2"
// holds class 41 only; its two density pieces have 0.3 and 0.2 ha of no
// data. Unit "u3" has no data and no areas.
TEST(UnitExtras, RangeClassesAndNoDataPiecesAreGatheredPerUnit) {
  engine::AreaTable table("areaTab", "", AreaFields({"area-21", "ISarea-21", "area-41", "ISarea-41"}));
  table.AppendValues("u1", {{2, 2.0}, {3, 0.4}, {4, 1.0}, {5, 0.005}});
  table.AppendValues("u2", {{2, 0.0}, {3, 0.0}, {4, 4.0}, {5, 0.02}});
  LandClasses classes;
  LandClass open;
  open.value = 21;
  open.name = "Open";
  open.high = 30;
  open.low = 10;
  classes.Add(open);
  LandClass forest;
  forest.value = 41;
  forest.name = "Forest";
  forest.high = 1;
  forest.low = 0.25;
  classes.Add(forest);

  engine::UnitExtras extras;
  extras.AddNoData("u2#1", 0.3, true);
  extras.AddAreas(table, classes, true);
  extras.AddNoData("u2#3", 0.2, true);
  extras.AddNoData("u3", 0.5, false);
  extras.Seal();

  const engine::UnitExtra* u1 = extras.Find("u1");
  ASSERT_NE(u1, nullptr);
  EXPECT_DOUBLE_EQ(u1->low, 0.2025);
  EXPECT_DOUBLE_EQ(u1->high, 0.61);
  EXPECT_EQ(u1->noData, 0);
  ASSERT_EQ(u1->classCount, 2u);
  const engine::ClassArea& first = extras.Classes()[u1->classStart];
  EXPECT_EQ(first.classValue, 21);
  EXPECT_EQ(first.land, 2.0);
  EXPECT_EQ(first.impervious, 0.4);

  const engine::UnitExtra* u2 = extras.Find("u2");
  ASSERT_NE(u2, nullptr);
  EXPECT_DOUBLE_EQ(u2->noData, 0.5);
  ASSERT_EQ(u2->classCount, 1u);  // no row for class 21, which has no land there
  EXPECT_EQ(extras.Classes()[u2->classStart].classValue, 41);
  EXPECT_DOUBLE_EQ(u2->low, 0.01);

  const engine::UnitExtra* u3 = extras.Find("u3");
  ASSERT_NE(u3, nullptr);
  EXPECT_DOUBLE_EQ(u3->noData, 0.5);
  EXPECT_EQ(u3->classCount, 0u);
  EXPECT_EQ(extras.Find("u2#1"), nullptr);
  EXPECT_EQ(extras.Find("u4"), nullptr);
}

// Units "u1".."u5000": k ha of class 21 and k / 10 ha impervious in unit
// k, and in every third unit 1 ha of class 41 besides, without impervious.
struct StreamFixture {
  StreamFixture() {
    engine::AreaTable table("areaTab", "", AreaFields({"area-21", "ISarea-21", "area-41"}));
    for (int k = 1; k <= kUnits; ++k) {
      std::vector<std::pair<int, double>> values = {{2, k}, {3, k / 10.0}};
      if (k % 3 == 0) values.push_back({4, 1.0});
      table.AppendValues("u" + std::to_string(k), values);
    }
    for (auto [value, name] : {std::pair<int, const char*>{21, "Open"}, {41, "Forest"}}) {
      LandClass landClass;
      landClass.value = value;
      landClass.name = name;
      request.classes.Add(landClass);
    }
    request.classTable = "classes.csv";
    extras.AddAreas(table, request.classes, true);
    extras.Seal();
  }
  // The lines of unit k, worked out by hand.
  static std::string LinesOf(int k) {
    const std::string tenth = std::to_string(k / 10) + (k % 10 ? "." + std::to_string(k % 10) : "");
    std::string lines = "u" + std::to_string(k) + ",21,Open," + std::to_string(k) + "," + tenth + "\r\n";
    if (k % 3 == 0) lines += "u" + std::to_string(k) + ",41,Forest,1,0\r\n";
    return lines;
  }
  static constexpr int kUnits = 5000;
  RunRequest request;
  engine::UnitExtras extras;
};

TEST(ClassTableStream, RowsComeInTheOrderTheUnitsWereAddedOnEitherThread) {
  // The output's order, not the extras': here the units go last to first,
  // with a unit of no areas among them.
  std::string expected = "unit,class_value,class_name,land_area,impervious_area\r\n";
  for (int k = StreamFixture::kUnits; k >= 1; --k) expected += StreamFixture::LinesOf(k);
  for (bool ownThread : {true, false}) {
    SCOPED_TRACE(ownThread ? "own thread" : "caller's thread");
    StreamFixture fixture;
    TempDir dir;
    engine::ClassTablePlace place;
    place.stagedPath = (dir.path() / "classes.csv").string();
    engine::ClassTableStream stream(fixture.request, fixture.extras, place, ownThread);
    for (int k = StreamFixture::kUnits; k >= 1; --k) {
      stream.Add("u" + std::to_string(k));
      if (k == 2500) stream.Add("none");
    }
    stream.Finish();
    EXPECT_TRUE(ReadFile(place.stagedPath) == expected);
  }
}

TEST(ClassTableStream, AWriteTheDiskRefusesIsRaisedByFinish) {
  StreamFixture fixture;
  TempDir dir;
  engine::ClassTablePlace place;
  place.stagedPath = (dir.path() / "classes.csv").string();
  fs::create_symlink("/dev/full", place.stagedPath);
  engine::ClassTableStream stream(fixture.request, fixture.extras, place, true);
  for (int k = 1; k <= StreamFixture::kUnits; ++k) stream.Add("u" + std::to_string(k));
  EXPECT_THROW(stream.Finish(), Error);
  // A stream given up half way lets its thread go.
  engine::ClassTableStream unfinished(fixture.request, fixture.extras, place, true);
  for (int k = 1; k <= StreamFixture::kUnits; ++k) unfinished.Add("u" + std::to_string(k));
}

}  // namespace
}  // namespace quaro::test
