// The outputs that options add to `quaro run` (--class-table, --nodata-area,
// --range), checked against the oracle's own count, and the paths a class
// table is refused for.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run_analysis_fixture.h"

namespace quaro::test {
namespace {

class RunOutputs : public RunAnalysis {
 protected:
  std::vector<std::string> Added(std::vector<std::string> extra) {
    table_ = Root() / "out" / "classes.csv";
    extra.insert(extra.end(), {"--class-table", table_.string(), "--nodata-area", "--range"});
    return extra;
  }
  void ExpectAddedMatchOracle(const std::string& options) {
    ExpectMatchesOracle(options + " --nodata-area --range --class-table " + Quoted(table_.string()));
  }

  fs::path table_;
};

TEST_F(RunOutputs, AddedFieldsAndClassTableMatchAnIndependentCount) {
  const std::vector<std::string> density{"--density", Fixture("dens.shp"), "--density-field", "DENS",
                                         "--high",    "1000",             "--low",           "200"};
  auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  struct Case {
    std::string name, field, units, coefficient;
    std::vector<std::string> extra;
    std::string oracle;
  };
  const Case cases[] = {
      {"added_uid.shp", "UID", "Meters", "Medium", {}, "--field UID --units Meters --option Medium"},
      {"added_feet.shp", "UNAME", "Feet", "High", {}, "--field UNAME --units Feet --option High"},
      {"added_scenarios.shp",
       "UID",
       "Meters",
       "Low",
       {"--scenario", Fixture("dev.shp") + "=23", "--scenario", Fixture("devb.shp") + "=11"},
       "--option Low --scenario dev=23 --scenario devb=11"},
      {"added_density.shp", "UID", "Meters", "Calculate", density, "--option Calculate --selected 1,2,3,4,6,7"},
      {"added_density_scenarios.shp",
       "UID",
       "Meters",
       "Calculate",
       with(density, {"--scenario", Fixture("devc.shp") + "=22", "--scenario", Fixture("devd.shp") + "=11"}),
       "--option Calculate --selected 1,2,3,4,6,7 --scenario devc=22 --scenario devd=11"},
      // Units 3 and 4 share a basin: their class areas and no-data cells add up.
      {"added_joined.shp",
       "BASIN",
       "Meters",
       "Medium",
       {"--join", Fixture("basins.dbf") + ":UNIT=UID"},
       "--field BASIN --output-field analyfld"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcessResult r = Run(c.name, Added(c.extra), c.field, c.units, c.coefficient);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ExpectAddedMatchOracle(c.oracle);
    ExpectTempEmpty();
    // Nothing of the staging is left beside the result.
    for (const auto& entry : fs::directory_iterator(out_.parent_path()))
      EXPECT_NE(entry.path().filename().string().rfind(".quaro-", 0), 0u) << entry.path();
  }
}

// The fields' order and the reports' blocks for them; without the options
// the output is as it always was (the other tests check that).
TEST_F(RunOutputs, AddedFieldsFollowCompleteAndTheMetadataDescribesThem) {
  ProcessResult r = Run("order.shp", {"--nodata-area", "--range"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto [status, info] = Shell("ogrinfo -so " + Quoted(out_.string()) + " order", Root() / "order.log");
  ASSERT_EQ(status, 0) << info;
  std::size_t at = 0;
  for (const char* field : {"Complete: String", "NDHects: Real (18.6)", "ISLoHec: Real (18.6)",
                            "ISHiHec: Real (18.6)", "pctISLo: Real (10.2)", "pctISHi: Real (10.2)"}) {
    const std::size_t found = info.find(field, at);
    ASSERT_NE(found, std::string::npos) << field << " after position " << at << "\n" << info;
    at = found;
  }
  const std::string met = ReadFile(fs::path(out_).replace_extension(".met"));
  EXPECT_TRUE(Contains(met, "      Attribute_Label: NDHects\r\n\r\n      Attribute_Definition: Area of the land cover "
                            "grid's 'no data' cells whose centres lie within"))
      << met;
  EXPECT_TRUE(Contains(met, "      Attribute_Label: pctISHi\r\n\r\n      Attribute_Definition: Percentage")) << met;
  ExpectMatchesOracle("--nodata-area --range");
}

// A name with a quote is quoted, its quote doubled; a name beyond ASCII
// stays UTF-8, whatever the process's locale.
TEST_F(RunOutputs, ClassNamesAreQuotedAsCsvHasItAndStayUtf8) {
  table_ = Root() / "out" / "names.csv";
  ProcessResult r = Run("names.shp", {"--class-table", table_.string()}, "UID", "Meters", "Medium", "Names");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string text = ReadFile(table_);
  EXPECT_EQ(text.rfind("unit,class_value,class_name,land_area,impervious_area\r\n", 0), 0u) << text;
  EXPECT_TRUE(Contains(text, "\r\n1,21,\"Open \"\"Space\"\"\",")) << text;
  EXPECT_TRUE(Contains(text, ",41,For\xc3\xaat m\xc3\xa9lang\xc3\xa9" "e,")) << text;
  ExpectMatchesOracle("--coefficients " + Quoted(Fixture("coef_names.csv")) + " --class-table " +
                      Quoted(table_.string()));
}

// Bad paths are refused before anything is written; a run that fails
// leaves an older class table as it was and writes none.
TEST_F(RunOutputs, ClassTablePathIsRefusedOrKeptWhenTheRunFails) {
  const fs::path folder = Root() / "out" / "refused";
  fs::create_directories(folder / "dir.csv");
  struct Case {
    std::string path, message;
    int exitCode;  // 2: refused before the run
  };
  const Case cases[] = {
      {(folder / "missing" / "t.csv").string(), "doesn't exist", 2},
      {(folder / "dir.csv").string(), "is not a plain file", 2},
      {(folder / "t.txt").string(), "--class-table must name a file ending in .csv", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ProcessResult r = Run("refused/refused.shp", {"--class-table", c.path});
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_TRUE(Contains(r.err, c.message)) << r.err;
    EXPECT_FALSE(fs::exists(out_));
  }

  const fs::path old = folder / "old.csv";
  WriteFile(old, "an older table\n");
  ProcessResult failed = Run("refused/failed.shp", {"--class-table", old.string()}, "UID", "Meters", "Medium",
                             "Test without 82");
  EXPECT_EQ(failed.exitCode, 1) << failed.err;
  EXPECT_EQ(ReadFile(old), "an older table\n");
  ProcessResult none = Run("refused/none.shp", {"--class-table", (folder / "new.csv").string()}, "UID", "Meters",
                           "Medium", "Test without 82");
  EXPECT_EQ(none.exitCode, 1) << none.err;
  EXPECT_FALSE(fs::exists(folder / "new.csv"));
  ExpectTempEmpty();
}

}  // namespace
}  // namespace quaro::test
