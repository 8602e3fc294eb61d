/*
 * Checks how a run's settings become the lines of the parameter file. Some tests compare the text
 * that ParamFileText builds, others the file that WriteParamsToFile leaves in a folder; one test
 * ties the two together by expecting them to be equal. The rest cover failure, where the result
 * must be false and the cause goes either to the prompts, for a missing folder, or to a call-stack
 * report.
 */
#include "params/write_params.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "param_test_support.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"

namespace quaro {
namespace {

using test::ReadFile;
using test::RecordingPrompts;
using test::ReportsOf;

// A Medium run with one of three scenario rows checked.
AnalysisParameters ExampleRun() {
  // The base that most tests copy and then change. The output path holds single backslashes, which
  // the writer passes on as they are.
  AnalysisParameters p;
  p.lcTheme = "landcover";
  p.lcUnits = "Meters";
  p.analysisTheme = "watersheds";
  p.analysisUnit = "SHED_ID";
  p.popDensity = PopDensityOption::Medium;
  p.outputTheme = "C:\\work\\result.shp";
  p.outputThemeName = "result";
  p.scenarios = {{2, "newparcels", "Developed", 2}};
  p.classes = {{2, "Developed", 90, 70, 50}, {5, "Grassland", 2, 2, 2}};
  return p;
}

// Writes straight into the given folder, without a temp subfolder.
bool Write(const test::TempDir& dir, const AnalysisParameters& p, RecordingPrompts& prompts) {
  return WriteParamsToFile(dir.path().string(), "model_params.txt", p, prompts);
}

TEST(WriteParamsToFileTest, ExampleRunGivesTheExampleFileWithCrLf) {
  test::TempDir dir;
  RecordingPrompts prompts;
  std::vector<std::string> reports = ReportsOf([&] { EXPECT_TRUE(Write(dir, ExampleRun(), prompts)); });
  EXPECT_TRUE(reports.empty());
  EXPECT_TRUE(prompts.shown.empty());
  // The whole file is compared, so the order of the lines, the CR LF after the last one and the
  // absence of any other line are all fixed here. Medium is written as its number, 1.
  EXPECT_EQ(ReadFile(dir / "model_params.txt"),
            "VIEW#\r\n"
            "LCTHEME#landcover\r\n"
            "LCUNITS#Meters\r\n"
            "ANALYSISTHEME#watersheds\r\n"
            "ANALYSISUNIT#SHED_ID\r\n"
            "POPDENSITY#1\r\n"
            "OUTTHEME#C:\\work\\result.shp\r\n"
            "OUTTHEMENAME#result\r\n"
            "DS#2#newparcels#Developed#2\r\n"
            "CLASS#2#Developed#90#70#50\r\n"
            "CLASS#5#Grassland#2#2#2\r\n");
}

// Only a run by fractions of cells has a CELLS line, so that files of runs
// by centres read as they always did.
TEST(WriteParamsToFileTest, FractionRunWritesItsCellsLineAfterTheOutput) {
  test::TempDir dir;
  RecordingPrompts prompts;
  AnalysisParameters p = ExampleRun();
  p.cells = CellRule::Fraction;
  ASSERT_TRUE(Write(dir, p, prompts));
  EXPECT_EQ(ReadFile(dir / "model_params.txt"),
            "VIEW#\r\n"
            "LCTHEME#landcover\r\n"
            "LCUNITS#Meters\r\n"
            "ANALYSISTHEME#watersheds\r\n"
            "ANALYSISUNIT#SHED_ID\r\n"
            "POPDENSITY#1\r\n"
            "OUTTHEME#C:\\work\\result.shp\r\n"
            "OUTTHEMENAME#result\r\n"
            "CELLS#fraction\r\n"
            "DS#2#newparcels#Developed#2\r\n"
            "CLASS#2#Developed#90#70#50\r\n"
            "CLASS#5#Grassland#2#2#2\r\n");
}

TEST(WriteParamsToFileTest, CalculateWritesTheDensityLinesAsTyped) {
  AnalysisParameters p = ExampleRun();
  p.popDensity = PopDensityOption::Calculate;
  // The fourth and fifth strings are both medium values and share one line, giving
  // "POPDENSITYMED#1000#4999.5". The last string is the low value.
  p.density = {"tracts", "POP_SQMI", "5000", "1000", "4999.5", "1000"};
  p.scenarios.clear();
  // Coefficients are single-precision and are written with up to seven significant digits. 100/3
  // becomes 33.33333, and 0.1f becomes 0.1 instead of the longer number it really holds.
  p.classes = {{11, "Water", 0, 12.5f, 100.0f / 3.0f}, {-1, "Unknown", 0.1f, 1e-3f, 7}};
  EXPECT_EQ(ParamFileText(p),
            "VIEW#\r\n"
            "LCTHEME#landcover\r\n"
            "LCUNITS#Meters\r\n"
            "ANALYSISTHEME#watersheds\r\n"
            "ANALYSISUNIT#SHED_ID\r\n"
            "POPDENSITY#3\r\n"
            "POPDENSITYTHEME#tracts\r\n"
            "POPDENSITYFLD#POP_SQMI\r\n"
            "POPDENSITYHIGH#5000\r\n"
            "POPDENSITYMED#1000#4999.5\r\n"
            "POPDENSITYLOW#1000\r\n"
            "OUTTHEME#C:\\work\\result.shp\r\n"
            "OUTTHEMENAME#result\r\n"
            "CLASS#11#Water#0#12.5#33.33333\r\n"
            "CLASS#-1#Unknown#0.1#0.001#7\r\n");
}

// The percent sign has to be encoded along with the separator. Otherwise the name "r%23" would be
// written unchanged and read back as "r#"; as "r%2523" it comes back as typed.
TEST(WriteParamsToFileTest, HashAndPercentInAnyValueAreWrittenEncoded) {
  AnalysisParameters p = ExampleRun();
  p.lcTheme = "land#cover";
  p.analysisTheme = "50%";
  p.analysisUnit = "#ID";
  p.popDensity = PopDensityOption::Calculate;
  // In the medium line only the separators stay raw: "1%" and "2#" become "1%25#2%23", which still
  // splits into two values.
  p.density = {"tr#acts", "P%#", "5#", "1%", "2#", "%"};
  p.outputTheme = "/w/#1/r.shp";
  p.outputThemeName = "r%23";
  p.scenarios = {{2, "new#parcels", "Dev%eloped", 2}};
  p.classes = {{2, "Intensity#100#100#100", 90, 70, 50}};
  EXPECT_EQ(ParamFileText(p),
            "VIEW#\r\n"
            "LCTHEME#land%23cover\r\n"
            "LCUNITS#Meters\r\n"
            "ANALYSISTHEME#50%25\r\n"
            "ANALYSISUNIT#%23ID\r\n"
            "POPDENSITY#3\r\n"
            "POPDENSITYTHEME#tr%23acts\r\n"
            "POPDENSITYFLD#P%25%23\r\n"
            "POPDENSITYHIGH#5%23\r\n"
            "POPDENSITYMED#1%25#2%23\r\n"
            "POPDENSITYLOW#%25\r\n"
            "OUTTHEME#/w/%231/r.shp\r\n"
            "OUTTHEMENAME#r%2523\r\n"
            "DS#2#new%23parcels#Dev%25eloped#2\r\n"
            "CLASS#2#Intensity%23100%23100%23100#90#70#50\r\n");
}

TEST(WriteParamsToFileTest, FixedOptionsWriteNoDensityLines) {
  for (auto option : {PopDensityOption::High, PopDensityOption::Medium, PopDensityOption::Low}) {
    AnalysisParameters p = ExampleRun();
    p.popDensity = option;
    p.density = {"tracts", "POP_SQMI", "5000", "1000", "4999", "1000"};  // left over from an earlier choice
    const std::string text = ParamFileText(p);
    // The text runs on into the next line, so it is found only if the output line follows the
    // option directly with no density line between them.
    const std::string expectedLine = "POPDENSITY#" + std::to_string(static_cast<int>(option)) + "\r\nOUTTHEME#";
    EXPECT_NE(text.find(expectedLine), std::string::npos) << text;
    EXPECT_EQ(text.find("POPDENSITY#3"), std::string::npos);
    EXPECT_EQ(text.find("tracts"), std::string::npos) << text;
  }
}

TEST(WriteParamsToFileTest, EmptyChoicesStillGiveEveryAlwaysLine) {
  AnalysisParameters p;  // no rows, no classes, empty names
  // The lines up to the output name are written even with empty values, and a default option is
  // written as 0. The scenario and class lines appear only when there are rows for them.
  EXPECT_EQ(ParamFileText(p),
            "VIEW#\r\nLCTHEME#\r\nLCUNITS#\r\nANALYSISTHEME#\r\nANALYSISUNIT#\r\nPOPDENSITY#0\r\n"
            "OUTTHEME#\r\nOUTTHEMENAME#\r\n");
}

TEST(WriteParamsToFileTest, ReplacesAnOlderLongerFile) {
  test::TempDir dir;
  // The old file is far longer than the new text, so a write that did not cut it off first would
  // leave a tail of "x" behind.
  test::WriteFile(dir / "model_params.txt", std::string(5000, 'x'));
  RecordingPrompts prompts;
  ASSERT_TRUE(Write(dir, ExampleRun(), prompts));
  EXPECT_EQ(ReadFile(dir / "model_params.txt"), ParamFileText(ExampleRun()));
}

TEST(WriteParamsToFileTest, MissingFolderShowsItsMessageAndWritesNothing) {
  test::TempDir dir;
  const std::string folder = (dir / "temp").string();
  RecordingPrompts prompts;
  // Starts as true, so a call that ended before assigning its result could not pass for a reported
  // failure.
  bool written = true;
  std::vector<std::string> reports = ReportsOf(
      [&] { written = WriteParamsToFile(folder, "model_params.txt", ExampleRun(), prompts); });
  EXPECT_FALSE(written);
  EXPECT_TRUE(reports.empty());
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].text, "Working directory (" + folder + ") defined in ArcView project does not exist.");
  EXPECT_EQ(prompts.shown[0].style, 0);
  EXPECT_EQ(prompts.shown[0].title, "");
  // The writer must not create the missing folder on its own.
  EXPECT_FALSE(std::filesystem::exists(dir / "temp"));
}

TEST(WriteParamsToFileTest, FileThatCannotBeCreatedIsReportedAndFails) {
  test::TempDir dir;
  std::filesystem::create_directory(dir / "model_params.txt");  // blocks the file even for root
  RecordingPrompts prompts;
  bool written = true;
  std::vector<std::string> reports = ReportsOf([&] { written = Write(dir, ExampleRun(), prompts); });
  EXPECT_FALSE(written);
  EXPECT_TRUE(prompts.shown.empty());
  ASSERT_EQ(reports.size(), 1u);
  // The folder exists here, so the failure goes to the call-stack reports and shows no message,
  // the reverse of the missing folder.
  EXPECT_NE(reports[0].find("\tWriteParamsToFile basISModelUtil \r\n"), std::string::npos) << reports[0];
}

TEST(WriteParamsToFileTest, ValueWithLineBreakIsRefusedBeforeAnythingIsWritten) {
  // A layer name carrying a line break would plant lines of its own.
  AnalysisParameters p = ExampleRun();
  // Split into lines, this name would yield a second OUTTHEME line with another output path.
  p.classes[1].LCName = "Grass\r\nOUTTHEME#/elsewhere/x.shp";
  AnalysisParameters q = ExampleRun();
  q.density.low = "5\n";
  // The density values are written for this option only, so without it the line break in the low
  // value would never reach the text.
  q.popDensity = PopDensityOption::Calculate;
  for (const AnalysisParameters& bad : {p, q}) {
    test::TempDir dir;
    RecordingPrompts prompts;
    bool written = true;
    std::vector<std::string> reports = ReportsOf([&] { written = Write(dir, bad, prompts); });
    EXPECT_FALSE(written);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("WriteParamsToFile basISModelUtil"), std::string::npos);
    EXPECT_NE(reports[0].find("holds a line break"), std::string::npos) << reports[0];
    // Not even an empty file may be left, so the values have to be checked before the file is
    // opened.
    EXPECT_FALSE(std::filesystem::exists(dir / "model_params.txt"));
  }
}

// On Linux /dev/full can be opened like a file, but every write to it fails for lack of space. A
// short text may sit in the stream's buffer until it is flushed or closed, so success can be
// decided only after that step.
TEST(WriteParamsToFileTest, WriteThatFailsOnAFullDiskIsNeverSuccess) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  RecordingPrompts prompts;
  bool written = true;
  std::vector<std::string> reports =
      ReportsOf([&] { written = WriteParamsToFile("/dev", "full", ExampleRun(), prompts); });
  EXPECT_FALSE(written);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("WriteParamsToFile basISModelUtil"), std::string::npos);
}

}  // namespace
}  // namespace quaro
