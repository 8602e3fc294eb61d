// What `quaro run` writes never costs the user a file: an output that
// names one of the run's inputs and a layer name that would lead the
// reports out of the output folder are refused before anything is touched.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "run_fixture.h"
#include "support/fixtures.h"

namespace quaro::test {
namespace {

namespace fs = std::filesystem;

class OutputSafety : public RunFixture {
 protected:
  // The files of a shapefile, copied into the output folder under `name`.
  void CopyShapefile(const std::string& from, const std::string& name) const {
    for (const char* part : {".shp", ".shx", ".dbf", ".prj"}) {
      const fs::path source = fs::path(Geo(from)).replace_extension(part);
      if (fs::exists(source)) fs::copy_file(source, OutFolder() / (name + part));
    }
  }
  std::map<std::string, std::string> OutputBytes() const {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::directory_iterator(OutFolder()))
      entries[entry.path().filename().string()] = ReadFile(entry.path());
    return entries;
  }
};

TEST_F(OutputSafety, AnOutputThatNamesAnInputIsRefusedNamingBothAndNothingIsTouched) {
  CopyShapefile("units.shp", "units");
  CopyShapefile("scenario.shp", "plans");
  fs::copy_file(fs::path(Geo("units.dbf")), Out("keys.dbf"));
  fs::create_directory_symlink(OutFolder(), root_ / "link");
  const std::string units = Out("units.shp").string();
  struct Case {
    std::string what;
    std::vector<std::string> args;
    std::string named;  // the input file the message must name
  } cases[] = {
      {"the analysis layer itself", RunArgs(units, Geo("lc.tif"), {}, "units.shp"), units},
      {"the analysis layer through a linked folder", RunArgs((root_ / "link" / "units.shp").string(), Geo("lc.tif"), {},
                                                             "units.shp"),
       (root_ / "link" / "units.shp").string()},
      {"a scenario layer", RunArgs(Geo("units.shp"), Geo("lc.tif"),
                                   {"--scenario", Out("plans.shp").string() + "=Developed Medium Intensity"},
                                   "plans.shp"),
       Out("plans.shp").string()},
      {"the table joined to the analysis layer",
       RunArgs(Geo("units.shp"), Geo("lc.tif"), {"--join", Out("keys.dbf").string() + ":UID=UID"}, "keys.shp"),
       Out("keys.dbf").string()},
  };
  const auto before = OutputBytes();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QuaroResult result = RunQuaro(c.args);
    EXPECT_EQ(result.exitCode, 2) << result.err;
    EXPECT_TRUE(Contains(result.err, "The output would overwrite " + c.named)) << result.err;
    EXPECT_EQ(OutputBytes(), before);
    EXPECT_EQ(TempLeftovers(), std::vector<std::string>{});
  }
  ExpectNextRunWorks();
}

TEST_F(OutputSafety, ALayerNameWithAPathSeparatorIsRefused) {
  for (const std::string name : {"../x", "sub/x", "a\\b"}) {
    SCOPED_TRACE(name);
    const QuaroResult result = Run(Geo("units.shp"), Geo("lc.tif"), {"--layer-name", name});
    EXPECT_EQ(result.exitCode, 2) << result.err;
    EXPECT_TRUE(Contains(result.err, "can't hold a path separator")) << result.err;
    EXPECT_EQ(OutputFiles(), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(root_ / "x.prm"));
  }
}

TEST_F(OutputSafety, AFailedRunLeavesTheEarlierResultAsItWas) {
  ASSERT_EQ(Run(Geo("units.shp"), Geo("lc.tif")).exitCode, 0);
  const auto before = OutputBytes();
  // A scenario class the set lacks stops the run after the tabulation.
  const QuaroResult failed = Run(Geo("units.shp"), Geo("lc.tif"), {"--scenario", Geo("scenario.shp") + "=99"});
  EXPECT_EQ(failed.exitCode, 1) << failed.err;
  EXPECT_EQ(OutputBytes(), before);
  EXPECT_EQ(TempLeftovers(), std::vector<std::string>{});
}

TEST_F(OutputSafety, ANewResultReplacesEveryPartOfTheOldOne) {
  ASSERT_EQ(Run(Geo("units.shp"), Geo("lc.tif")).exitCode, 0);
  // Indexes another program made for the old result would describe the
  // wrong shapes once the new one is in place.
  for (const char* part : {".qix", ".sbn", ".sbx"}) WriteFile(Out(std::string("result") + part), "old index");
  WriteFile(Out("result.prm"), "the old report");
  const QuaroResult second = Run(Geo("units.shp"), Geo("lc.tif"));
  ASSERT_EQ(second.exitCode, 0) << second.err;
  EXPECT_TRUE(Contains(ReadFile(Out("result.prm")), "Land Cover Layer: lc"));
  std::vector<std::string> files = OutputFiles();
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"result.cpg", "result.dbf", "result.lyr", "result.met",
                                                     "result.prj", "result.prm", "result.qml", "result.run.json",
                                                     "result.shp", "result.shx"}));
}

}  // namespace
}  // namespace quaro::test
