/*
 * Checks how a run's parameter file is read into clsReadParams. Most tests put a file into the
 * temp subfolder, either through the real writer or as raw text, let the reader load it and
 * compare its getters and its two dictionaries, for land classes and scenario rows. Failures come
 * back by two channels: a missing file shows a message through the prompts, while a bad line makes
 * a call-stack report. The reader can be used again, and each read replaces what the one before it
 * left.
 */
#include "params/read_params.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "param_test_support.h"
#include "params/write_params.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"

namespace quaro {
namespace {

using test::RecordingPrompts;
using test::ReportsOf;
using Fields = std::vector<std::string>;

// A work folder with its temp subfolder, where the run's file lives.
class ReadParamsTest : public ::testing::Test {
 protected:
  // The writer does not create a missing folder, so temp has to exist before a test writes its
  // file.
  ReadParamsTest() { std::filesystem::create_directory(work_ / "temp"); }

  std::string WorkFolder() const { return work_.path().string(); }

  // Goes past the writer, so a test can hold lines that the writer would encode, refuse or never
  // make.
  void WriteRaw(const std::string& content) { test::WriteFile(work_ / "temp" / "model_params.txt", content); }

  void WriteRun(const AnalysisParameters& p) {
    // ASSERT_TRUE in a helper returns from the helper only. If writing fails, the test is marked
    // as failed but still runs on.
    ASSERT_TRUE(WriteParamsToFile((work_ / "temp").string(), "model_params.txt", p, prompts_));
  }

  // Reads the file and returns the reports the reading made.
  std::vector<std::string> Read(clsReadParams& reader) {
    // The reader is given the work folder and looks in its temp subfolder itself, whereas the
    // writer is given the temp folder directly.
    return ReportsOf([&] { reader.ReadParameters(WorkFolder(), "model_params.txt"); });
  }

  test::TempDir work_;
  // Collects the messages of all readers in one test, so a check on its size covers every read
  // made so far.
  RecordingPrompts prompts_;
};

AnalysisParameters DensityRun() {
  AnalysisParameters p;
  p.lcTheme = "landcover";
  p.lcUnits = "Feet";
  p.analysisTheme = "watersheds";
  p.analysisUnit = "SHED_ID";
  p.popDensity = PopDensityOption::Calculate;
  // The order is layer, field, high, the two medium values and low. The four thresholds all
  // differ, so a mix-up between them would show.
  p.density = {"tracts", "POP_SQMI", "5000", "1000", "4999", "999"};
  p.outputTheme = "/data/out/result.shp";
  p.outputThemeName = "result";
  // Rows 1 and 3 of three checked.
  p.scenarios = {{1, "parcels", "Developed", 2}, {3, "roads", "Paved", 21}};
  // Class 21 stands before class 2 so that the file's order can be told from a sorted one, and
  // 85.5 is exact in single precision.
  p.classes = {{21, "Paved", 95, 85.5f, 75}, {2, "Developed", 90, 70, 50}};
  return p;
}

TEST_F(ReadParamsTest, WrittenRunReadsBackWithEveryProperty) {
  WriteRun(DensityRun());
  clsReadParams reader(prompts_);
  EXPECT_TRUE(Read(reader).empty());
  EXPECT_TRUE(prompts_.shown.empty());
  EXPECT_EQ(reader.AnalysisTheme(), "watersheds");
  EXPECT_EQ(reader.AnalysisFieldName(), "SHED_ID");
  EXPECT_EQ(reader.lcTheme(), "landcover");
  EXPECT_EQ(reader.LCUnits(), "Feet");
  // The option comes back as the text of its number, so Calculate reads as "3".
  EXPECT_EQ(reader.PopulationDensity(), "3");
  EXPECT_EQ(reader.PopDensityTheme(), "tracts");
  EXPECT_EQ(reader.PopDensityFldName(), "POP_SQMI");
  EXPECT_EQ(reader.PopDensityHigh(), "5000");
  // The high and low values have lines of their own. The medium line carries two values, 1000 and
  // 4999, and a simple value ends at the next separator, so only 1000 can be looked up.
  EXPECT_EQ(reader.PopDensityLow(), "999");
  EXPECT_EQ(reader.OutThemeName(), "result");
  EXPECT_EQ(reader.SimpleValue("OUTTHEME"), "/data/out/result.shp");
  EXPECT_EQ(reader.SimpleValue("POPDENSITYMED"), "1000");  // the second medium value is dropped
  // The writer always puts out a VIEW line with nothing after its separator, which reads as empty
  // text.
  EXPECT_TRUE(reader.SimpleValue("VIEW").empty());

  // The row number is the key and the other fields of the line form the list, so the key "3" holds
  // roads, Paved and 21. The gap left by the unchecked row 2 is kept.
  EXPECT_EQ(reader.DevScenarios()->Keys(), (Fields{"1", "3"}));
  EXPECT_EQ(reader.DevScenarios()->Item("3"), (Fields{"roads", "Paved", "21"}));
  EXPECT_EQ(reader.LandClasses()->Keys(), (Fields{"21", "2"}));
  EXPECT_EQ(reader.LandClasses()->Item("21"), (Fields{"Paved", "95", "85.5", "75"}));
}

// The density strings are still set in this run, but the writer leaves their lines out for a fixed
// option. The getters must then give empty text for the absent keys instead of raising an error.
TEST_F(ReadParamsTest, FixedOptionRunHasNoDensityValuesScenariosOrClasses) {
  AnalysisParameters p = DensityRun();
  p.popDensity = PopDensityOption::Low;
  p.outputThemeName.clear();
  p.scenarios.clear();
  p.classes.clear();
  WriteRun(p);
  clsReadParams reader(prompts_);
  EXPECT_TRUE(Read(reader).empty());
  EXPECT_EQ(reader.PopulationDensity(), "2");
  EXPECT_EQ(reader.PopDensityTheme(), "");
  EXPECT_EQ(reader.PopDensityHigh(), "");
  EXPECT_EQ(reader.OutThemeName(), "");
  EXPECT_EQ(reader.LandClasses()->Count(), 0u);
  EXPECT_EQ(reader.DevScenarios()->Count(), 0u);
}

TEST_F(ReadParamsTest, NamesHoldingHashOrPercentReadBackWholeWithTheirOwnFields) {
  AnalysisParameters p = DensityRun();
  p.lcTheme = "my#landcover";
  p.analysisTheme = "sheds#2024";
  p.analysisUnit = "ID#";
  p.density.layer = "#tracts%";
  p.density.field = "POP#SQMI";
  p.outputTheme = "/data/run #3/100%/result.shp";
  p.outputThemeName = "result%23";  // looks encoded already: must come back as typed
  p.scenarios = {{1, "new#parcels", "Dev#eloped", 2}};
  // The class name itself looks like three coefficients of 100. If its separators were not
  // encoded, the reader would take 100, 100, 100 in place of 90, 70, 50.
  p.classes = {{2, "Intensity#100#100#100", 90, 70, 50}, {5, "50%#Grass", 2, 3, 4}};
  WriteRun(p);
  clsReadParams reader(prompts_);
  EXPECT_TRUE(Read(reader).empty());
  EXPECT_EQ(reader.lcTheme(), "my#landcover");
  EXPECT_EQ(reader.AnalysisTheme(), "sheds#2024");
  EXPECT_EQ(reader.AnalysisFieldName(), "ID#");
  EXPECT_EQ(reader.PopDensityTheme(), "#tracts%");
  EXPECT_EQ(reader.PopDensityFldName(), "POP#SQMI");
  EXPECT_EQ(reader.SimpleValue("OUTTHEME"), "/data/run #3/100%/result.shp");
  EXPECT_EQ(reader.OutThemeName(), "result%23");
  EXPECT_EQ(reader.DevScenarios()->Item("1"), (Fields{"new#parcels", "Dev#eloped", "2"}));
  // The coefficients stay in their own columns, not taken from the name.
  EXPECT_EQ(reader.LandClasses()->Item("2"), (Fields{"Intensity#100#100#100", "90", "70", "50"}));
  EXPECT_EQ(reader.LandClasses()->Item("5"), (Fields{"50%#Grass", "2", "3", "4"}));
}

// The order matters: a line is split at each raw "#" first and the fields are decoded afterwards.
// Decoding first would turn an escaped "%23" into a separator and shift the fields behind it.
TEST_F(ReadParamsTest, OnlyTheTwoEscapesAreDecodedAfterSplitting) {
  struct Case {
    const char* field;
    const char* value;
  };
  // Decoding is a single pass. In "%2523" the "%25" becomes "%" and the "23" after it stays plain
  // text, giving "%23" and not "#". In "%%23" the first "%" starts no known escape and is kept.
  // Other escapes such as "%41" stay as they are.
  const Case cases[] = {
      {"a%23b", "a#b"}, {"100%25", "100%"},     {"%2523", "%23"}, {"%25%23", "%#"},      {"%%23", "%#"},
      {"50%", "50%"},   {"%2", "%2"},           {"%41%2B", "%41%2B"}, {"%23%23%23", "###"}, {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    // The same field is tried in a simple value, a class name and a scenario's class name, since
    // all three kinds of line have to decode alike.
    WriteRaw(std::string("OUTTHEMENAME#") + c.field + "\r\nCLASS#7#" + c.field + "#1#2#3\r\nDS#4#x#" + c.field +
             "#7\r\n");
    clsReadParams reader(prompts_);
    EXPECT_TRUE(Read(reader).empty());
    EXPECT_EQ(reader.OutThemeName(), c.value);
    EXPECT_EQ(reader.LandClasses()->Item("7"), (Fields{c.value, "1", "2", "3"}));
    EXPECT_EQ(reader.DevScenarios()->Item("4"), (Fields{"x", c.value, "7"}));
  }
  // A raw "#" still separates: the file's other rules are unchanged.
  WriteRaw("ANALYSISTHEME#sheds#2024\r\nCLASS#2#Dev#eloped#90\r\n");
  clsReadParams reader(prompts_);
  EXPECT_TRUE(Read(reader).empty());
  // A simple line keeps only the field after its key, so "2024" is dropped. A class line keeps
  // every further field, so "eloped" lands where the first coefficient belongs.
  EXPECT_EQ(reader.AnalysisTheme(), "sheds");
  EXPECT_EQ(reader.LandClasses()->Item("2"), (Fields{"Dev", "eloped", "90"}));
}

TEST_F(ReadParamsTest, LineEndsAndBytesAreReadAsTheyStand) {
  struct Case {
    const char* name;
    std::string content;
  };
  // The hex escape ends before the "s", which is not a hex digit, so it is the single byte E9.
  const std::string latin1Name = "r\xE9sultat";  // 8-bit text, not UTF-8
  // The class line comes last on purpose. If a carriage return were left on it, the key would be
  // "2\r" and the lookup of "2" below would fail.
  const Case cases[] = {
      {"CR LF", "LCTHEME#landcover\r\nOUTTHEMENAME#" + latin1Name + "\r\nCLASS#2\r\n"},
      {"LF alone", "LCTHEME#landcover\nOUTTHEMENAME#" + latin1Name + "\nCLASS#2\n"},
      {"no final line end", "LCTHEME#landcover\r\nOUTTHEMENAME#" + latin1Name + "\r\nCLASS#2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteRaw(c.content);
    clsReadParams reader(prompts_);
    EXPECT_TRUE(Read(reader).empty());
    EXPECT_EQ(reader.lcTheme(), "landcover");
    EXPECT_EQ(reader.OutThemeName(), latin1Name);
    // Fewer than three fields: the class is there with an empty list.
    ASSERT_TRUE(reader.LandClasses()->Exists("2"));
    // The entry must exist without any fields. A short class line is no error at this stage.
    EXPECT_TRUE(reader.LandClasses()->Item("2").empty());
  }
}

TEST_F(ReadParamsTest, SecondReadReplacesAndHeldDictionariesSurviveFlush) {
  WriteRun(DensityRun());
  clsReadParams reader(prompts_);
  Read(reader);
  // Held across the second read. It stays valid and unchanged only if the reader makes a new
  // dictionary for each read instead of clearing the old one in place.
  std::shared_ptr<const ParamDictionary> heldClasses = reader.LandClasses();

  WriteRaw("LCTHEME#other\r\nCLASS#7#Forest#1#1#1\r\n");
  EXPECT_TRUE(Read(reader).empty());
  EXPECT_EQ(reader.lcTheme(), "other");
  // The second file has no ANALYSISTHEME line, so the value of the first read must be gone and not
  // linger.
  EXPECT_EQ(reader.AnalysisTheme(), "");
  EXPECT_EQ(reader.LandClasses()->Keys(), (Fields{"7"}));
  EXPECT_EQ(reader.DevScenarios()->Count(), 0u);
  EXPECT_EQ(heldClasses->Keys(), (Fields{"21", "2"}));  // the first read's dictionary is untouched

  std::shared_ptr<const ParamDictionary> heldAfterSecond = reader.LandClasses();
  // Flushing follows the same rule as a new read: the reader lets go of its content, but a caller
  // that holds the dictionary keeps the entries.
  reader.FlushParameters();
  EXPECT_EQ(reader.lcTheme(), "");
  EXPECT_EQ(reader.LandClasses()->Count(), 0u);
  EXPECT_EQ(heldAfterSecond->Keys(), (Fields{"7"}));
}

// The reader is filled before the file is removed, because an empty result from a fresh reader
// would not show that the old values are cleared.
TEST_F(ReadParamsTest, MissingFileShowsCriticalMessageAndLeavesReaderEmpty) {
  WriteRun(DensityRun());
  clsReadParams reader(prompts_);
  Read(reader);
  std::filesystem::remove(work_ / "temp" / "model_params.txt");

  // A missing file is told to the user through the prompts and must not also appear as a
  // call-stack report.
  EXPECT_TRUE(Read(reader).empty());
  ASSERT_EQ(prompts_.shown.size(), 1u);
  EXPECT_EQ(prompts_.shown[0].text, "A 'model_params.txt' does not exist in " + WorkFolder() +
                                        "/temp. \r This file is required to perform an QUARO analysis.");
  EXPECT_EQ(prompts_.shown[0].style, 16);
  EXPECT_EQ(prompts_.shown[0].title, "Missing: Model_Params File");
  EXPECT_EQ(reader.AnalysisTheme(), "");
  EXPECT_EQ(reader.LandClasses()->Count(), 0u);
  EXPECT_EQ(reader.DevScenarios()->Count(), 0u);
}

TEST_F(ReadParamsTest, BadLineIsReportedAndStopsReadingKeepingEarlierEntries) {
  struct Case {
    const char* name;
    std::string badLine;
    // The tab before and the line end after the number keep a short one such as 9 from matching
    // inside a longer number.
    const char* errorNumber;
  };
  // A line that gives no field after its key ends in error 9, and a key that is already taken ends
  // in 457. The duplicates cover the simple values, the classes and the scenario rows in turn.
  const Case cases[] = {
      {"empty line", "", "\t9\r\n"},
      {"line without separator", "LCUNITS", "\t9\r\n"},
      {"simple key twice", "LCTHEME#again", "\t457\r\n"},
      {"class value twice", "CLASS#2#Again#1#1#1", "\t457\r\n"},
      {"row number twice", "DS#1#other#Developed#2", "\t457\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Good entries stand before and after the bad line. The first group must survive with its
    // original values, so the repeated class 2 stays "Developed", and the second group must not be
    // read at all.
    WriteRaw("LCTHEME#landcover\r\nCLASS#2#Developed#90#70#50\r\nDS#1#parcels#Developed#2\r\n" + c.badLine +
             "\r\nANALYSISTHEME#watersheds\r\nCLASS#5#Grass#2#2#2\r\n");
    clsReadParams reader(prompts_);
    std::vector<std::string> reports = Read(reader);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("\tReadParameters clsReadParams \r\n"), std::string::npos) << reports[0];
    EXPECT_NE(reports[0].find(c.errorNumber), std::string::npos) << reports[0];
    EXPECT_EQ(reader.lcTheme(), "landcover");
    EXPECT_EQ(reader.LandClasses()->Keys(), (Fields{"2"}));
    EXPECT_EQ(reader.LandClasses()->Item("2"), (Fields{"Developed", "90", "70", "50"}));
    EXPECT_EQ(reader.DevScenarios()->Keys(), (Fields{"1"}));
    EXPECT_EQ(reader.AnalysisTheme(), "");  // after the bad line: not read
  }
}

}  // namespace
}  // namespace quaro
