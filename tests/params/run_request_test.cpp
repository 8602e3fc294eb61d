// The typed run request: what the writer writes comes back field by field,
// numbers as the file's text gives them, and a value that doesn't parse is
// refused with a message naming it.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "param_test_support.h"
#include "params/read_params.h"
#include "params/write_params.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"
#include "util/error.h"

namespace quaro {
namespace {

using test::RecordingPrompts;
using test::ReportsOf;
using Texts = std::vector<std::string>;

// One reader serves a whole test here, so a test with several round trips also relies on each read
// replacing the former content. Reading keeps the values as text; Request turns them into typed
// fields and raises an error for a value it cannot take.
class RunRequestTest : public ::testing::Test {
 protected:
  RunRequestTest() { std::filesystem::create_directory(work_ / "temp"); }

  // Uses EXPECT_TRUE because the ASSERT macros return without a value and so cannot stand in a
  // function that returns a RunRequest. After a failed write it therefore still reads whatever
  // file is there.
  RunRequest RoundTrip(const AnalysisParameters& p) {
    EXPECT_TRUE(WriteParamsToFile((work_ / "temp").string(), "model_params.txt", p, prompts_));
    return Read();
  }

  RunRequest ReadRaw(const std::string& content) {
    test::WriteFile(work_ / "temp" / "model_params.txt", content);
    return Read();
  }

  // Expects the reading step to make no reports, so it also checks that the lines themselves were
  // well formed. An error from Request is not caught here and would end the test.
  RunRequest Read() {
    EXPECT_TRUE(ReportsOf([&] { reader_.ReadParameters(work_.path().string(), "model_params.txt"); }).empty());
    return reader_.Request();
  }

  test::TempDir work_;
  RecordingPrompts prompts_;
  // Must stay declared after prompts_, because members are initialised in the order of their
  // declaration and the reader is built from the prompts.
  clsReadParams reader_{prompts_};
};

// Holds the edges of the number ranges: 32767 is the largest 16-bit row number, and the classes
// include the largest and smallest 32-bit values. The thresholds "5000.50" and "1e3" are spelled
// in a way that formatting their numbers again would be likely to change.
AnalysisParameters DensityRun() {
  AnalysisParameters p;
  p.lcTheme = "land#cover";
  p.lcUnits = "Feet";
  p.analysisTheme = "watersheds";
  p.analysisUnit = "SHED_ID";
  p.popDensity = PopDensityOption::Calculate;
  p.density = {"tracts", "POP_SQMI", "5000.50", "1000", "4999", "1e3"};
  p.outputTheme = "/data/out/100%/result.shp";
  p.outputThemeName = "result";
  p.scenarios = {{1, "new#parcels", "Developed", 2}, {32767, "roads", "Paved", -21}};
  p.classes = {{-21, "Paved", 95, 85.5f, 75},
               {2, "Developed", 33.33333f, 0.1f, 0},
               {std::numeric_limits<std::int32_t>::max(), "Top", 100, 100, 100},
               {std::numeric_limits<std::int32_t>::min(), "Bottom", 1e-5f, 1e20f, 12.5f}};
  return p;
}

TEST_F(RunRequestTest, EveryWrittenFieldComesBackTyped) {
  const RunRequest r = RoundTrip(DensityRun());
  EXPECT_EQ(r.lcTheme, "land#cover");
  EXPECT_EQ(r.units, GridUnit::Feet);
  EXPECT_EQ(r.lcUnits, "Feet");
  EXPECT_EQ(r.analysisTheme, "watersheds");
  EXPECT_EQ(r.analysisUnit, "SHED_ID");
  EXPECT_EQ(r.popDensity, PopDensityOption::Calculate);
  // Each threshold keeps its number beside the text it came from, so 5000.5 goes with "5000.50"
  // and 1000 with "1e3". The two medium values, 1000 and 4999, have no place in the typed request.
  EXPECT_EQ(r.density, (DensityRequest{"tracts", "POP_SQMI", {5000.5, "5000.50"}, {1000, "1e3"}}));
  EXPECT_EQ(r.outputTheme, "/data/out/100%/result.shp");
  EXPECT_EQ(r.outputThemeName, "result");
  EXPECT_EQ(r.scenarios,
            (std::vector<ScenarioRow>{{1, "new#parcels", "Developed", 2}, {32767, "roads", "Paved", -21}}));

  ASSERT_EQ(r.classes.size(), 4u);
  std::vector<std::int32_t> order;
  for (const LandClass& c : r.classes) order.push_back(c.value);
  // The classes keep the order of the file and are not sorted by value. The smallest value is
  // spelled as a subtraction because 2147483648 does not fit a 32-bit int before the minus sign is
  // applied.
  EXPECT_EQ(order, (std::vector<std::int32_t>{-21, 2, 2147483647, -2147483647 - 1}));

  const LandClass* paved = r.classes.Find(-21);
  // Find gives a null pointer for an unknown value, so the test has to stop here before it uses
  // the result.
  ASSERT_NE(paved, nullptr);
  EXPECT_EQ(paved->name, "Paved");
  EXPECT_EQ(paved->high, 95);
  EXPECT_EQ(paved->medium, 85.5);
  EXPECT_EQ(paved->low, 75);
  // The fields keep the text of the line after the class value: the name first, then the high,
  // medium and low coefficients.
  EXPECT_EQ(paved->fields, (Texts{"Paved", "95", "85.5", "75"}));

  // The numbers of the file's text, not the set's single-precision values
  // widened: 33.33333f is 33.3333320617... and 0.1f is 0.100000001490...
  const LandClass* developed = r.classes.Find(2);
  ASSERT_NE(developed, nullptr);
  EXPECT_EQ(developed->high, 33.33333);
  EXPECT_EQ(developed->medium, 0.1);
  EXPECT_EQ(developed->low, 0);
  EXPECT_EQ(developed->fields, (Texts{"Developed", "33.33333", "0.1", "0"}));

  const LandClass* bottom = r.classes.Find(std::numeric_limits<std::int32_t>::min());
  ASSERT_NE(bottom, nullptr);
  // The writer puts very small and very large numbers in exponent form, 1E-05 and 1E+20, and the
  // reader must take that form back as a number.
  EXPECT_EQ(bottom->fields, (Texts{"Bottom", "1E-05", "1E+20", "12.5"}));
  EXPECT_EQ(bottom->high, 1e-5);
  EXPECT_EQ(bottom->medium, 1e20);
  EXPECT_EQ(r.classes.Find(std::numeric_limits<std::int32_t>::max())->name, "Top");

  EXPECT_EQ(r.classes.Find(21), nullptr);
  // The shift binds before the "or", so this is 4294967298, whose lower 32 bits are 2. A Find that
  // cut its argument down to 32 bits would wrongly return class 2.
  EXPECT_EQ(r.classes.Find(std::int64_t{1} << 32 | 2), nullptr);  // beyond 32 bits, not class 2
}

// The unit is matched by its exact text. "Meters" and "Feet" give their own values, while an empty
// text, "Miles" and the lower-case "meters" give Other. The text itself comes back unchanged in
// lcUnits, so nothing is lost when the unit is not recognised.
TEST_F(RunRequestTest, FixedOptionsAndUnitsComeBackWithoutDensityValues) {
  struct Case {
    PopDensityOption option;
    std::string units;
    GridUnit unit;
  };
  for (const Case& c : {Case{PopDensityOption::High, "Meters", GridUnit::Meters},
                        Case{PopDensityOption::Medium, "Feet", GridUnit::Feet},
                        Case{PopDensityOption::Low, "", GridUnit::Other},
                        Case{PopDensityOption::Low, "Miles", GridUnit::Other},
                        Case{PopDensityOption::High, "meters", GridUnit::Other}}) {
    SCOPED_TRACE(static_cast<int>(c.option));
    SCOPED_TRACE(c.units);
    // The density values of the base run stay set, which is what makes the empty density request
    // below a real check.
    AnalysisParameters p = DensityRun();
    p.popDensity = c.option;
    p.lcUnits = c.units;
    p.scenarios.clear();
    p.classes.clear();
    const RunRequest r = RoundTrip(p);
    EXPECT_EQ(r.popDensity, c.option);
    EXPECT_EQ(r.units, c.unit);
    EXPECT_EQ(r.lcUnits, c.units);
    EXPECT_EQ(r.density, DensityRequest{});  // the density lines are written for a density run only
    EXPECT_TRUE(r.scenarios.empty());
    EXPECT_TRUE(r.classes.empty());
  }
}

// Lines the writer never makes: a short class line or one whose
// coefficients aren't numbers is read, and the class lacks the coefficient
// there; thresholds of a run that doesn't use them aren't read.
TEST_F(RunRequestTest, ClassWithoutUsableCoefficientsAndUnusedThresholdsAreNoError) {
  // Option 1 is a fixed one, so the threshold "lots" is never parsed, although the same kind of
  // text is refused in a density run.
  const RunRequest r = ReadRaw(
      "POPDENSITY#1\r\nPOPDENSITYHIGH#lots\r\nCLASS#2\r\nCLASS#5#Grass#2\r\nCLASS#7#Dev#eloped#12,5#7#extra\r\n");
  ASSERT_EQ(r.classes.size(), 3u);
  const LandClass* bare = r.classes.Find(2);
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->name, "");
  EXPECT_TRUE(bare->fields.empty());
  // The coefficients are optional values, so these conditions ask whether one is present, not
  // whether it differs from 0. A coefficient of 0 would count as present.
  EXPECT_FALSE(bare->high || bare->medium || bare->low);

  const LandClass* grass = r.classes.Find(5);
  // Coefficients are filled from the left: the single "2" after the name is the high one, and the
  // other two are absent.
  EXPECT_EQ(grass->high, 2);
  EXPECT_FALSE(grass->medium || grass->low);

  const LandClass* shifted = r.classes.Find(7);  // "Dev#eloped" written raw shifts the fields
  // After the class value 7 the fields are Dev, eloped, "12,5", 7 and extra. They are taken by
  // position as name, high, medium and low, so "eloped" falls on high, which is left without a
  // value, and "extra" is kept only in the field list.
  EXPECT_EQ(shifted->name, "Dev");
  EXPECT_EQ(shifted->high, std::nullopt);
  EXPECT_EQ(shifted->medium, 12.5);  // a decimal comma reads as the point
  EXPECT_EQ(shifted->low, 7);
  EXPECT_EQ(shifted->fields, (Texts{"Dev", "eloped", "12,5", "7", "extra"}));
  // Coefficient picks the value for a density class and passes on a missing one as missing, not as
  // 0.
  EXPECT_EQ(shifted->Coefficient(DensityClass::Low), 7);
  EXPECT_EQ(shifted->Coefficient(DensityClass::High), std::nullopt);
}

// The refusal comes from Request and not from reading. Every message names the line and, where
// there is one, the value as it stands in the file, so that a user can find it.
TEST_F(RunRequestTest, ValueThatDoesNotParseIsRefusedByName) {
  const std::string form = " in decimal form (digits with an optional \"-\", no leading zero).";
  struct Case {
    std::string lines;
    std::string message;
  };
  // Integers are accepted in one spelling only, which is why "021", "+21" and "-0" are refused
  // though a lenient parser would take them. 2147483648 and 32768 are each one above the largest
  // value of their range. A scenario row needs exactly three values after its number, so both too
  // few and too many are refused, and the message counts what was found. A switch line such as
  // NODATAAREA may only hold 1; to turn it off, the line is left out.
  const Case cases[] = {
      {"LCTHEME#lc\r\n", "The parameter file has no POPDENSITY line."},
      {"POPDENSITY#4\r\n", "The parameter file's POPDENSITY value \"4\" is not 0, 1, 2 or 3."},
      {"POPDENSITY#-1\r\n", "The parameter file's POPDENSITY value \"-1\" is not 0, 1, 2 or 3."},
      {"POPDENSITY#01\r\n", "The parameter file's POPDENSITY value \"01\" is not 0, 1, 2 or 3."},
      {"POPDENSITY# 1\r\n", "The parameter file's POPDENSITY value \" 1\" is not 0, 1, 2 or 3."},
      {"POPDENSITY#\r\n", "The parameter file's POPDENSITY value \"\" is not 0, 1, 2 or 3."},
      {"POPDENSITY#3\r\nPOPDENSITYLOW#10\r\n", "The parameter file has no POPDENSITYHIGH line."},
      {"POPDENSITY#3\r\nPOPDENSITYHIGH#1000\r\nPOPDENSITYLOW#ten\r\n",
       "The parameter file's POPDENSITYLOW value \"ten\" is not a number."},
      {"POPDENSITY#3\r\nPOPDENSITYHIGH#\r\nPOPDENSITYLOW#10\r\n",
       "The parameter file's POPDENSITYHIGH value \"\" is not a number."},
      {"POPDENSITY#0\r\nCLASS#2.5#Half#1#1#1\r\n",
       "The parameter file's CLASS value \"2.5\" is not a 32-bit integer" + form},
      {"POPDENSITY#0\r\nCLASS#2147483648#Big#1#1#1\r\n",
       "The parameter file's CLASS value \"2147483648\" is not a 32-bit integer" + form},
      {"POPDENSITY#0\r\nCLASS#021#Lead#1#1#1\r\n",
       "The parameter file's CLASS value \"021\" is not a 32-bit integer" + form},
      {"POPDENSITY#0\r\nCLASS#+21#Plus#1#1#1\r\n",
       "The parameter file's CLASS value \"+21\" is not a 32-bit integer" + form},
      {"POPDENSITY#0\r\nCLASS#-0#Zero#1#1#1\r\n",
       "The parameter file's CLASS value \"-0\" is not a 32-bit integer" + form},
      {"POPDENSITY#0\r\nDS#one#parcels#Developed#2\r\n",
       "The parameter file's DS row number \"one\" is not a 16-bit integer" + form},
      {"POPDENSITY#0\r\nDS#32768#parcels#Developed#2\r\n",
       "The parameter file's DS row number \"32768\" is not a 16-bit integer" + form},
      {"POPDENSITY#0\r\nDS#1#parcels#Developed\r\n",
       "The parameter file's DS row 1 holds 2 values, not 3: layer, class name and class value."},
      {"POPDENSITY#0\r\nDS#1#parcels\r\n",
       "The parameter file's DS row 1 holds 1 value, not 3: layer, class name and class value."},
      {"POPDENSITY#0\r\nDS#2#new#parcels#Developed#2\r\n",
       "The parameter file's DS row 2 holds 4 values, not 3: layer, class name and class value."},
      {"POPDENSITY#0\r\nDS#1#parcels#Developed#two\r\n",
       "The parameter file's class value \"two\" of DS row 1 is not a 32-bit integer" + form},
      {"POPDENSITY#0\r\nCELLS#exact\r\n", "The parameter file's CELLS value \"exact\" is not centre or fraction."},
      {"POPDENSITY#0\r\nCELLS#Fraction\r\n",
       "The parameter file's CELLS value \"Fraction\" is not centre or fraction."},
      {"POPDENSITY#0\r\nNODATAAREA#yes\r\n", "The parameter file's NODATAAREA value \"yes\" is not 1."},
      {"POPDENSITY#0\r\nISRANGE#0\r\n", "The parameter file's ISRANGE value \"0\" is not 1."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    test::WriteFile(work_ / "temp" / "model_params.txt", "VIEW#\r\n" + c.lines);
    // Reading has to succeed without a report, since to the reader these values are only text.
    // This makes sure that the error below comes from Request.
    EXPECT_TRUE(ReportsOf([&] { reader_.ReadParameters(work_.path().string(), "model_params.txt"); }).empty());
    try {
      reader_.Request();
      // ADD_FAILURE does not leave the function, so the remaining cases still run after one that
      // raises no error.
      ADD_FAILURE() << "no error";
    } catch (const Error& error) {
      EXPECT_EQ(error.number(), 321);
      EXPECT_EQ(error.description(), c.message);
    }
  }
}

TEST_F(RunRequestTest, CellRuleComesBackAndAFileWithoutItsLineCountsByCentres) {
  AnalysisParameters p = DensityRun();
  p.cells = CellRule::Fraction;
  // The same reader and the same file name are used for each step. The centre run after the
  // fraction run therefore also shows that the earlier rule does not linger.
  EXPECT_EQ(RoundTrip(p).cells, CellRule::Fraction);
  p.cells = CellRule::Centre;
  EXPECT_EQ(RoundTrip(p).cells, CellRule::Centre);
  EXPECT_EQ(ReadRaw("VIEW#\r\nPOPDENSITY#0\r\n").cells, CellRule::Centre);
  // The writer leaves the line out for a run by centres, so the explicit "centre" can only be
  // tried with raw text.
  EXPECT_EQ(ReadRaw("VIEW#\r\nPOPDENSITY#0\r\nCELLS#centre\r\n").cells, CellRule::Centre);
  EXPECT_EQ(ReadRaw("VIEW#\r\nPOPDENSITY#0\r\nCELLS#fraction\r\n").cells, CellRule::Fraction);
}

// The added outputs travel as lines of their own, present only when on:
// a file of a run without them is the file it always was.
TEST_F(RunRequestTest, AddedOutputsComeBackAndAreAbsentFromTheFileWhenOff) {
  AnalysisParameters p = DensityRun();
  // ParamFileText gives the file's content without writing it, so the test can look at the exact
  // lines before the round trip.
  const std::string plainText = ParamFileText(p);
  EXPECT_EQ(plainText.find("CLASSTABLE"), std::string::npos);
  EXPECT_EQ(plainText.find("NODATAAREA"), std::string::npos);
  EXPECT_EQ(plainText.find("ISRANGE"), std::string::npos);
  const RunRequest plain = RoundTrip(p);
  EXPECT_EQ(plain.classTable, "");
  EXPECT_FALSE(plain.noDataArea);
  EXPECT_FALSE(plain.isRange);

  p.classTable = "/data/out/classes #1.csv";
  p.noDataArea = true;
  p.isRange = true;
  const std::string text = ParamFileText(p);
  // The three lines are searched for as one piece, which fixes their order and allows nothing
  // between them. The "#" in the path must be written as "%23", or the reader would cut the name
  // at "classes ".
  EXPECT_NE(text.find("CLASSTABLE#/data/out/classes %231.csv\r\nNODATAAREA#1\r\nISRANGE#1\r\n"), std::string::npos)
      << text;
  const RunRequest on = RoundTrip(p);
  EXPECT_EQ(on.classTable, "/data/out/classes #1.csv");
  EXPECT_TRUE(on.noDataArea);
  EXPECT_TRUE(on.isRange);
  EXPECT_EQ(on.classes.size(), 4u);  // the lines after them are read as before

  // A GeoPackage's table, after a colon (and one in a folder's name).
  p.classTable = "/data/a:b/results #2.gpkg:classes %";
  // A colon is no separator in this file and is written as it stands. Only "#" and "%" are
  // encoded, and path and table name come back as one text.
  EXPECT_NE(ParamFileText(p).find("CLASSTABLE#/data/a:b/results %232.gpkg:classes %25\r\n"), std::string::npos)
      << ParamFileText(p);
  EXPECT_EQ(RoundTrip(p).classTable, "/data/a:b/results #2.gpkg:classes %");

  // Two outputs are switched off while the third stays on, so each line has to depend on its own
  // setting. The reader still held all three from the earlier reads.
  p.classTable.clear();
  p.isRange = false;
  const RunRequest one = RoundTrip(p);
  EXPECT_EQ(one.classTable, "");
  EXPECT_TRUE(one.noDataArea);
  EXPECT_FALSE(one.isRange);
}

// The measured grid's layer: a line only when one is chosen, its name
// encoded as every name is.
TEST_F(RunRequestTest, ImperviousGridComesBackAndIsAbsentFromTheFileWhenNone) {
  AnalysisParameters p = DensityRun();
  EXPECT_EQ(ParamFileText(p).find("IMPERVIOUS"), std::string::npos);
  EXPECT_EQ(RoundTrip(p).impervious, "");
  p.impervious = "imperv #2012";
  p.isRange = true;
  const std::string text = ParamFileText(p);
  // The range is switched on as well, to fix that the IMPERVIOUS line follows directly after
  // ISRANGE.
  EXPECT_NE(text.find("ISRANGE#1\r\nIMPERVIOUS#imperv %232012\r\n"), std::string::npos) << text;
  const RunRequest on = RoundTrip(p);
  EXPECT_EQ(on.impervious, "imperv #2012");
  EXPECT_TRUE(on.isRange);
  // All four classes must still arrive, so the added line does not disturb the ones that follow
  // it.
  EXPECT_EQ(on.classes.size(), 4u);
}

// With nothing read, Request returns defaults and raises no error. This differs from a file that
// was read but lacks its POPDENSITY line, which is refused. Both ways of having no content are
// tried: flushing a filled reader and reading a file that is gone.
TEST_F(RunRequestTest, NoFileReadGivesTheEmptyRequest) {
  RoundTrip(DensityRun());
  reader_.FlushParameters();
  const RunRequest flushed = reader_.Request();
  EXPECT_EQ(flushed.analysisTheme, "");
  EXPECT_EQ(flushed.popDensity, PopDensityOption::High);
  EXPECT_TRUE(flushed.classes.empty());
  EXPECT_TRUE(flushed.scenarios.empty());

  std::filesystem::remove(work_ / "temp" / "model_params.txt");
  const RunRequest missing = Read();
  // The size of 1 also shows that the round trip and the flush before it displayed nothing.
  ASSERT_EQ(prompts_.shown.size(), 1u);
  EXPECT_EQ(prompts_.shown[0].title, "Missing: Model_Params File");
  EXPECT_EQ(missing.lcTheme, "");
  EXPECT_EQ(missing.density, DensityRequest{});
  EXPECT_TRUE(missing.classes.empty());
  EXPECT_TRUE(missing.scenarios.empty());
}

}  // namespace
}  // namespace quaro
