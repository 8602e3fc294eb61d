/*
 * Pins the wording and line order of the parameter and metadata reports, the time forms they print
 * and the parsing of the report settings. Each report test starts from Fixture, changes the
 * request fields it is about and compares the resulting lines as whole strings. Positions are
 * checked as offsets from a line found by its text, or from the start or end of the report, so
 * adding or removing a line can fail a test even when the wording is right.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/report_settings.h"
#include "engine/run_reports.h"

namespace quaro::test {
namespace {

using engine::RunReportData;

// A complete run with one land cover class, a fixed medium coefficient and no scenarios. Tests
// build a new one for each case, so a change to its request does not leak into another.
struct Fixture {
  RunReportData data;
  // The forms FormatRunTimes gives for the moment in the RunTimes test, written out here so that
  // the report tests do not depend on that function.
  engine::RunTimes times{"Tuesday March 9, 2004 02:05:09 PM", "20040309", "1405"};

  Fixture() {
    LandClass developed;
    developed.value = 21;
    developed.name = "Developed";
    developed.high = 40;
    developed.medium = 25.5;
    developed.low = 10;
    // The reports print a class as its value followed by these texts, joined by commas:
    // "21,Developed,40,25.5,10".
    developed.fields = {"Developed", "40", "25.5", "10"};
    data.request.classes.Add(developed);
    data.request.outputThemeName = "result";
    data.request.lcTheme = "landcov";
    data.request.units = GridUnit::Meters;
    data.request.lcUnits = "Meters";
    data.request.analysisTheme = "sheds";
    data.request.popDensity = PopDensityOption::Medium;
    data.analysisFieldName = "SHED_ID";
    data.extent = {100, 200, 300.5, 400};
    data.fields = {{2, "SHED_ID"}, {3, "TotHects"}, {4, "TotISHec"}, {5, "pctIS"}, {6, "Complete"}};
  }
};

// Matches whole lines, blanks at the front included. A line that is not there gives lines.size(),
// so callers test for "less than size" before they use the result as an index.
std::size_t IndexOf(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<std::size_t>(std::find(lines.begin(), lines.end(), line) - lines.begin());
}

TEST(RunTimes, LongDateAndTimeForms) {
  std::tm moment{};
  // std::tm counts years from 1900, months from 0 and weekdays from Sunday as 0, so 104, 2 and 2
  // stand for 2004, March and Tuesday.
  moment.tm_year = 104;
  moment.tm_mon = 2;
  moment.tm_mday = 9;
  moment.tm_wday = 2;
  moment.tm_hour = 14;
  moment.tm_min = 5;
  moment.tm_sec = 9;
  engine::RunTimes times = engine::FormatRunTimes(moment);
  EXPECT_EQ(times.longForm, "Tuesday March 9, 2004 02:05:09 PM");
  EXPECT_EQ(times.dateForm, "20040309");
  EXPECT_EQ(times.timeForm, "1405");
  // Midnight has to come out as 12 AM, not 00. The long form uses the 12-hour clock, while
  // timeForm keeps 24 hours: 14:05 is "1405".
  moment.tm_hour = 0;
  EXPECT_EQ(engine::FormatRunTimes(moment).longForm, "Tuesday March 9, 2004 12:05:09 AM");
}

TEST(ParameterReport, FixedOptionWithoutScenariosHasFifteenLines) {
  Fixture f;
  std::vector<std::string> lines = engine::ParameterReportLines(f.data, f.times);
  // An ASSERT, because the indexes up to 14 below would run past the end of a shorter report.
  ASSERT_EQ(lines.size(), 15u);
  EXPECT_EQ(lines[0], "Quarolin run: Tuesday March 9, 2004 02:05:09 PM");
  EXPECT_EQ(lines[11], "  Medium population coefficient applied to all analysis");
  EXPECT_EQ(lines[14], "      21,Developed,40,25.5,10");
}

TEST(ParameterReport, DensityOptionAndScenariosInFileOrder) {
  Fixture f;
  f.data.request.popDensity = PopDensityOption::Calculate;
  // Each threshold carries its number and the text it was typed as. The report repeats the text,
  // so 200 appears as "2e2".
  f.data.request.density = {"popdens", "DENS", {1000, "1000.0"}, {200, "2e2"}};
  // The numbers 3 and 1 are out of order on purpose: the report has to list the scenarios as they
  // stand in the vector, not sorted.
  f.data.request.scenarios = {{3, "parcels", "Developed", 21}, {1, "roads", "Water", 11}};
  std::vector<std::string> lines = engine::ParameterReportLines(f.data, f.times);
  // The density block is five lines, 11 to 15, starting where the fixed option has its single
  // coefficient line.
  const std::vector<std::string> density(lines.begin() + 11, lines.begin() + 16);
  EXPECT_EQ(density, (std::vector<std::string>{"  Population coefficient was identified using the value of the ",
                                                " DENS field within the popdens theme.", "    High >= 1000.0",
                                                "    Medium between 1000.0 and 2e2", "    Low <= 2e2"}));
  const std::vector<std::string> tail(lines.end() - 4, lines.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"", " Change Scenarios",
                                             "  Changed land cover classes within parcels layer to Developed",
                                             "  Changed land cover classes within roads layer to Water"}));
}

TEST(MetadataReport, CoordinateBlockByMapUnits) {
  Fixture f;
  std::vector<std::string> planar = engine::MetadataReportLines(f.data, f.times, {});
  const std::size_t planarAt = IndexOf(planar, "    Planar:");
  ASSERT_LT(planarAt, planar.size());
  // The planar block takes eight lines and a blank one before the entity section. The geographic
  // block below is shorter, with the entity section four lines after its heading.
  EXPECT_EQ(planar[planarAt + 8], "");
  EXPECT_EQ(planar[planarAt + 9], "Entity_and_Attribute_Information:");
  EXPECT_LT(IndexOf(planar, "      East_Bounding_Coordinate: 300.5"), planar.size());

  f.data.geographic = true;
  std::vector<std::string> geographic = engine::MetadataReportLines(f.data, f.times, {});
  const std::size_t at = IndexOf(geographic, "    Geographic:");
  ASSERT_LT(at, geographic.size());
  EXPECT_EQ(geographic[at + 4], "Entity_and_Attribute_Information:");
}

TEST(MetadataReport, OneEnumeratedGroupPerUnitAndSettingsInTheContactLines) {
  Fixture f;
  for (int i = 1; i <= 40; ++i) f.data.keyValues.push_back(std::to_string(i));
  // One line for each thing the parser must cope with: a comment, blanks around the equals sign, a
  // CRLF ending, no blanks at all, an unknown key and a line without an equals sign. The last two
  // must not stop the others from being read.
  engine::ReportSettings settings = engine::ParseReportSettings(
      "# who we are\norganization = County Water Office\r\nvoice_telephone=555 0100\nunknown=1\nbroken line\n");
  std::vector<std::string> lines = engine::MetadataReportLines(f.data, f.times, settings);
  // The 40 key values give one group each, and the report has two more groups of its own, hence
  // 42.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.rfind("          Enumerated_Domain_Value: ", 0) == 0; }),
            40 + 2);
  EXPECT_LT(IndexOf(lines, "          Enumerated_Domain_Value: 40"), lines.size());
  EXPECT_LT(IndexOf(lines, "            Contact_Organiztion: County Water Office"), lines.size());
  EXPECT_LT(IndexOf(lines, "    Contace_Voice_Telephone: 555 0100"), lines.size());
  EXPECT_EQ(lines.front(), "Identification_Information:");
  EXPECT_EQ(lines.back(), "  Metadata_Security_Handling_Description: None.");
  const std::string& abstract = lines[IndexOf(lines, "  Description:") + 1];
  // rfind with position 0 looks at the start of the string alone, so a result of 0 means the line
  // begins with this text. The statement runs straight into "help", so it must bring its own
  // closing blank.
  EXPECT_EQ(abstract.rfind("    Abstract: " + engine::ReportSettings{}.developerStatement +
                               "help managers and planners make a determination",
                           0),
            0u);
}

TEST(MetadataReport, CoefficientOptionAndScenariosFromTheRequest) {
  const std::string tail = " population coefficient to all calculations of impervious surface area.";
  for (const auto& [option, word] : {std::pair{PopDensityOption::High, "high"},
                                     std::pair{PopDensityOption::Medium, "medium"},
                                     std::pair{PopDensityOption::Low, "low"}}) {
    Fixture f;
    f.data.request.popDensity = option;
    std::vector<std::string> lines = engine::MetadataReportLines(f.data, f.times, {});
    EXPECT_LT(IndexOf(lines, std::string("         This analysis applied the ") + word + tail), lines.size()) << word;
    EXPECT_LT(IndexOf(lines, "             21,Developed,40,25.5,10"), lines.size());
    // An index equal to the size means no such line: a fixed coefficient brings no density
    // thresholds into the report.
    EXPECT_EQ(IndexOf(lines, "         Low <= "), lines.size());
  }
  Fixture f;
  f.data.request.popDensity = PopDensityOption::Calculate;
  f.data.request.density = {"popdens", "DENS", {1000, "1000.0"}, {200, "2e2"}};
  f.data.request.scenarios = {{3, "parcels", "Developed", 21}};
  std::vector<std::string> lines = engine::MetadataReportLines(f.data, f.times, {});
  // The Medium and Low lines and the sentence naming the field are checked by their distance from
  // this one, which fixes the order of the block.
  const std::size_t high = IndexOf(lines, "         High >= 1000.0");
  ASSERT_LT(high, lines.size());
  EXPECT_EQ(lines[high + 1], "         Medium between 1000.0 and 2e2");
  EXPECT_EQ(lines[high + 2], "         Low <= 2e2");
  EXPECT_NE(lines[high - 1].find("the value of the DENS field within the popdens theme."), std::string::npos);
  EXPECT_LT(IndexOf(lines, "      -changed land cover class within parcels theme to Developed."), lines.size());
}

TEST(ReportSettings, DeveloperStatementKeepsItsClosingBlank) {
  engine::ReportSettings settings = engine::ParseReportSettings("developer_statement = We built it with a program to \n");
  // The blank before the line end survives, because the abstract appends its next word directly to
  // this text.
  EXPECT_EQ(settings.developerStatement, "We built it with a program to ");
  // A setting the text does not mention keeps the default of a freshly made ReportSettings.
  EXPECT_EQ(settings.city, engine::ReportSettings{}.city);
}

}  // namespace
}  // namespace quaro::test
