/*
 * Writes two plain-text reports of a run: a short one with its parameters and a long metadata text
 * about the output data set. Both take their content from RunReportData and their date texts from
 * FormatRunTimes, which must be called first. The parameter report is gathered as a list of lines,
 * while the metadata report hands each line to a sink as it is made. That sink either collects the
 * lines or, through WriteLines, sends them to a file in chunks, so both ways give the same lines
 * in the same order.
 */
#include "engine/run_reports.h"

#include <cstdio>
#include <fstream>
#include <functional>

#include "util/error.h"
#include "util/number_text.h"

namespace quaro::engine {

namespace {

using Lines = std::vector<std::string>;

// Indexed by tm_wday, where 0 is Sunday, so the order must not change.
const char* const kWeekdays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
// Indexed by tm_mon, which counts from 0 for January.
const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};

// Pads to at least two digits and never cuts: 7 gives "07", 12 gives "12" and 2026 would stay
// "2026".
std::string TwoDigits(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

// Joins the class value and the class's text fields with commas. The fields go out as they are,
// not rebuilt from the numeric coefficients, and both reports use this line, so their tables
// differ only in the indent.
std::string ClassLine(const std::string& indent, const LandClass& landClass) {
  std::string line = indent + FormatInteger(landClass.value);
  for (const std::string& field : landClass.fields) line += "," + field;
  return line;
}

// Why the run went on without scenario row i; empty when it applied it.
const std::string& SkippedBecause(const RunReportData& run, std::size_t i) {
  // Static because the function returns a reference, which needs a string that outlives the call.
  // A row beyond the end of scenarioSkips gets this empty text and so counts as applied.
  static const std::string kApplied;
  return i < run.scenarioSkips.size() ? run.scenarioSkips[i] : kApplied;
}

// The word of a fixed option; nullptr for a density run.
const char* FixedOptionWord(PopDensityOption option) {
  // The switch names every option without a default, so a compiler that warns about unhandled
  // enumerators can point here when one is added.
  switch (option) {
    case PopDensityOption::High:
      return "high";
    case PopDensityOption::Medium:
      return "medium";
    case PopDensityOption::Low:
      return "low";
    case PopDensityOption::Calculate:
      break;
  }
  return nullptr;
}

// Closes an attribute's definition with a numeric range that starts at 0. The maximum is text, not
// a number, because it is printed with its thousands separators.
void AddRangeBlock(const LineSink& add, const char* maximum) {
  add("      Atrribute_Definition_Source: Quarolin Tool");
  add("      Attribute_Domain_Values:");
  add("        Range_Domain:             ");
  add("          Range_Domain_Minimum: 0");
  add(std::string("          Range_Domain_Maxium: ") + maximum);
}

// The fields that options add after "Complete", known by name.
void AddAddedAttribute(const LineSink& add, const std::string& label) {
  // One entry serves both area units: names holds the field's label for hectares and for acres. A
  // percentage has the same label in both, so its name stands there twice.
  struct Added {
    const char* names[2];
    const char* definition;
    const char* maximum;
  };
  static constexpr Added kAdded[] = {
      {{"NDHects", "NDAcres"},
       "Area of the land cover grid's 'no data' cells whose centres lie within the polygon defined by the analysis "
       "field",
       "9,999,999,999"},
      {{"ISLoHec", "ISLoAcr"},
       "Impervious surface area within polygon defined by the analysis field with every class's Low coefficient",
       "9,999,999,999"},
      {{"ISHiHec", "ISHiAcr"},
       "Impervious surface area within polygon defined by the analysis field with every class's High coefficient",
       "9,999,999,999"},
      {{"pctISLo", "pctISLo"},
       "Percentage impervious surface area within polygon defined by the analysis field with every class's Low "
       "coefficient",
       "100"},
      {{"pctISHi", "pctISHi"},
       "Percentage impervious surface area within polygon defined by the analysis field with every class's High "
       "coefficient",
       "100"},
      {{"MeasISHec", "MeasISAcr"},
       "Impervious surface area that the impervious grid measures within polygon defined by the analysis field",
       "9,999,999,999"},
      {{"pctMeas", "pctMeas"},
       "Percentage impervious surface area that the impervious grid measures within polygon defined by the analysis "
       "field",
       "100"},
  };
  // The first entry that matches either name is written and ends the search. A label not in the
  // table adds nothing, so its attribute block consists of the label and the blank line only; a
  // new optional field needs an entry here to be described.
  for (const Added& added : kAdded) {
    if (label != added.names[0] && label != added.names[1]) continue;
    add(std::string("      Attribute_Definition: ") + added.definition);
    AddRangeBlock(add, added.maximum);
    return;
  }
}

// Writes the block of one output field. The standard fields are known by their position, 2 to 6,
// whatever their label says; any other position is looked up by label in AddAddedAttribute. A
// change in the order of the standard fields must therefore be made here too, or a field gets
// another one's definition.
void AddAttributeBlock(const LineSink& add, const ReportField& field, const RunReportData& run) {
  add("    Attribute:");
  add("      Attribute_Label: " + field.label);
  add("");
  switch (field.position) {
    case 2:
      add("      Attribute_Definition: Analysis field");
      add("      Atrribute_Definition_Source: Quarolin Tool");
      add("      Attribute_Domain_Values:");
      // Every key of the analysis field gives four lines, so 1,000,000 units make 4,000,000 lines
      // here alone. This is the part of the report that grows with the data and the reason it is
      // streamed.
      for (std::string_view key : run.keyValues) {
        add("        Enumerated_Domain:");
        add("          Enumerated_Domain_Value: " + std::string(key));
        add("          Enumerated_Domain_Definition: number");
        add("          Enumerated_Domain_Definition_Source: Unknown");
      }
      break;
    case 3:
      add("      Attribute_Definition: Total Area within polygon defined by the analysis field");
      AddRangeBlock(add, "9,999,999,999");
      break;
    case 4:
      add(
          "      Attribute_Definition: Total impervious surface area as calculated by the QUARO "
          "within polygon defined by the analysis field");
      AddRangeBlock(add, "9,999,999,999");
      break;
    case 5:
      add(
          "      Attribute_Definition: Percentage impervious surface area as calculated by the QUARO "
          "within polygon defined by the analysis field");
      AddRangeBlock(add, "100");
      break;
    // The only standard field besides the analysis field that lists its values instead of a range:
    // Y for complete areas, N for areas that miss 'no data' cells.
    case 6:
      add(
          "      Attribute_Definition: Indicates if the area calculations are under estimated because "
          "the land cover grid contained 'no data' values within the polygon defined by the analysis field");
      add("      Atrribute_Definition_Source: Quarolin Tool");
      add("      Attribute_Domain_Values:");
      add("        Enumerated_Domain:");
      add("          Enumerated_Domain_Value: Y");
      add("          Enumerated_Domain_Definition: Y=yes the area calculations are complete");
      add("          Enumerated_Domain_Definition_Source: Quarolin Tool");
      add("        Enumerated_Domain:");
      add("          Enumerated_Domain_Value: N");
      add("          Enumerated_Domain_Definition: N=no the area calculations are NOT complete");
      add("          Enumerated_Domain_Definition_Source: Quarolin Tool");
      break;
    default:
      AddAddedAttribute(add, field.label);
      break;
  }
}

// Lines straight to the file, each closed by CR LF, so that a report of a
// million units is never held whole.
void WriteLines(const std::string& path, const std::function<void(const LineSink&)>& produce) {
  // Binary mode keeps the line ends exactly as written below on every platform; text mode could
  // turn the LF of a CR LF into a second CR LF. An existing file is emptied at once, before the
  // first line is produced.
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) throw Error(errc::kPathFileAccess, kErrorSource, "Path/File access error: " + path);
  std::string pending;
  constexpr std::size_t kChunk = 1 << 20;
  // The sink holds references to locals of this function, so produce must use it only during the
  // call and not store it.
  produce([&](std::string line) {
    pending += line;
    pending += "\r\n";
    // Writes once at least 1 MiB (1,048,576 bytes) has gathered. The buffer can pass that size by
    // the last line added, since a line is never split, and clear() usually keeps the memory for
    // the next chunk.
    if (pending.size() >= kChunk) {
      file.write(pending.data(), static_cast<std::streamsize>(pending.size()));
      pending.clear();
    }
  });
  // Sends what is left below the chunk size; without it the end of nearly every report would be
  // lost. An empty rest writes nothing.
  file.write(pending.data(), static_cast<std::streamsize>(pending.size()));
  // Errors of the earlier writes stay set in the stream, and closing can add one of its own when
  // it flushes, so a single test after close covers them all.
  file.close();
  if (!file) throw Error(errc::kDiskFull, kErrorSource, "Could not write " + path);
}

}  // namespace

// Makes the three texts from one moment, so that all dates in the reports agree. For 5 March 2026,
// 00:07:09, a Thursday, they are "Thursday March 5, 2026 12:07:09 AM", "20260305" and "0007". The
// names come from the tables above, so they don't depend on the locale; the time zone is whatever
// the caller filled the tm with.
RunTimes FormatRunTimes(const std::tm& moment) {
  RunTimes times;
  // Hours 0 and 12 both show as 12, told apart by AM and PM; 13 becomes 1 and 23 becomes 11.
  const int hour12 = moment.tm_hour % 12 == 0 ? 12 : moment.tm_hour % 12;
  // The remainders keep the index inside the tables for too large values: a tm_wday of 7 reads as
  // Sunday. The day of the month is not padded here, unlike in dateForm.
  times.longForm = std::string(kWeekdays[moment.tm_wday % 7]) + " " + kMonths[moment.tm_mon % 12] + " " +
                   std::to_string(moment.tm_mday) + ", " + std::to_string(moment.tm_year + 1900) + " " +
                   TwoDigits(hour12) + ":" + TwoDigits(moment.tm_min) + ":" + TwoDigits(moment.tm_sec) +
                   (moment.tm_hour < 12 ? " AM" : " PM");
  // tm_mon counts from 0 and tm_year from 1900, hence the + 1 and + 1900. Fixed widths make the
  // date eight digits for a four-digit year.
  times.dateForm = std::to_string(moment.tm_year + 1900) + TwoDigits(moment.tm_mon + 1) + TwoDigits(moment.tm_mday);
  times.timeForm = TwoDigits(moment.tm_hour) + TwoDigits(moment.tm_min);
  return times;
}

// Builds the whole report in memory, which is fine because its length follows the number of
// classes and scenarios, not the number of units.
Lines ParameterReportLines(const RunReportData& run, const RunTimes& times) {
  const RunRequest& request = run.request;
  const DensityRequest& density = request.density;
  Lines lines;
  lines.push_back("Quarolin run: " + times.longForm);
  lines.push_back("");
  lines.push_back("  Output Layer Name: " + request.outputThemeName);
  lines.push_back("");
  lines.push_back("  Land Cover Layer: " + request.lcTheme);
  lines.push_back("  Land Cover Grid Units: " + request.lcUnits);
  lines.push_back("");
  lines.push_back("  Analysis Layer: " + request.analysisTheme);
  // The field's name comes from the run's data and not from the request, as in the metadata
  // report; the two texts must name the same field.
  lines.push_back("  Analysis Field: " + run.analysisFieldName);
  // Only a run by fractions says how it counted cells; the centre rule's reports stay as they were.
  if (request.cells == CellRule::Fraction)
    lines.push_back("  Cells: fraction (each cell counts with the exact part of it inside the unit)");
  // Left out when no grid was chosen, so an empty name never shows as a blank entry.
  if (!request.impervious.empty()) lines.push_back("  Impervious Grid (measured): " + request.impervious);
  lines.push_back("");
  lines.push_back("  Coefficient Option");
  switch (request.popDensity) {
    case PopDensityOption::High:
      lines.push_back("  High population coefficient applied to all analysis");
      break;
    case PopDensityOption::Medium:
      lines.push_back("  Medium population coefficient applied to all analysis");
      break;
    case PopDensityOption::Low:
      lines.push_back("  Low population coefficient applied to all analysis");
      break;
    case PopDensityOption::Calculate:
      lines.push_back("  Population coefficient was identified using the value of the ");
      lines.push_back(" " + density.field + " field within the " + density.layer + " theme.");
      // The cut-offs are printed as their text, not as formatted numbers. With "500" and "100" the
      // lines read "High >= 500", "Medium between 500 and 100" and "Low <= 100".
      lines.push_back("    High >= " + density.high.text);
      lines.push_back("    Medium between " + density.high.text + " and " + density.low.text);
      lines.push_back("    Low <= " + density.low.text);
      break;
  }
  lines.push_back("");
  lines.push_back("  Coefficients:(Value,ClassName,High,Medium,Low)");
  for (const LandClass& landClass : request.classes) lines.push_back(ClassLine("      ", landClass));
  // Without scenarios the section is left out altogether, heading included.
  if (!request.scenarios.empty()) {
    lines.push_back("");
    lines.push_back(" Change Scenarios");
    for (std::size_t i = 0; i < request.scenarios.size(); ++i) {
      const ScenarioRow& row = request.scenarios[i];
      // A skipped row keeps its place in the list and gets its reason in brackets, so the report
      // shows every row that was asked for. The index must be the row's own, because reasons are
      // matched to rows by position.
      const std::string& skipped = SkippedBecause(run, i);
      lines.push_back("  Changed land cover classes within " + row.layer + " layer to " + row.className +
                      (skipped.empty() ? "" : " (skipped: " + skipped + ")"));
    }
  }
  return lines;
}

// Produces the metadata text line by line, top to bottom. The indentation carries the nesting of
// the entries, so a line moved or indented differently ends up under another heading. Nothing is
// kept back for later, which lets the caller write the lines out as they come.
void MetadataReport(const RunReportData& run, const RunTimes& times, const ReportSettings& settings,
                    const LineSink& add) {
  const RunRequest& request = run.request;
  const DensityRequest& density = request.density;
  // Built once because the same sentence serves as access constraint, use constraint and
  // positional accuracy report.
  const std::string basedOn = "Based on the vector data set (" + request.analysisTheme + ")" +
                              " which QUARO used to define the polygons within this data set.";
  add("Identification_Information:");
  add("  Citation:");
  add("    Citation_Information:");
  add("    Originator: " + settings.organization);
  add("    Publication_Date: " + times.dateForm);
  add("    Title: Percent Impervious Surface Area Coverage");
  add("  Description:");
  // The whole abstract is a single line, however long. The developer statement runs straight into
  // "help managers", so the setting has to bring its own verb and closing space.
  add("    Abstract: " + settings.developerStatement +
      "help managers and planners make a determination about the impact of impervious "
      "surface coverage on local water quality. QUARO (an extension for ArcView\u00ae version 8.x) "
      "applies impervious surface coefficients to remotely sensed land cover data to determine "
      "the total and the percentage of impervious surface area within specified polygons.  QUARO "
      "can also be used to demonstrate the effects of land cover change on a watershed\u2019s "
      "imperviousness. This data set illustrates the potential impact to water quality based on "
      "the percentage impervious surface coverage calculated by QUARO applying the processing and "
      "parameters described within the process_step section of this metadata. "
      "See " + settings.webAddress + " for more detailed description of QUARO.");
  add("   Purpose: This shapefile generated from QUARO indicates the percent area impervious surface coverage "
      "within user defined polygons.");
  add("  Time_Period_of_Content:");
  add("    Time_Period_Information:");
  add("      Single_Date/Time:");
  // The dates of the content, like the publication and process dates, are those of the run; none
  // is read from the input layers.
  add("        Calendar_Date: " + times.dateForm);
  add("        Time_of_Day: " + times.timeForm);
  add("    Currentness_Reference: " + times.dateForm);
  add("  Status:");
  add("    Progress: Complete");
  add("    Maintenance_and_Update_Frequency: None planned");
  add("  Spatial_Domain:");
  add("    Bounding_Coordinates:");
  // West and east are the smallest and largest x, south and north the smallest and largest y. The
  // order here is west, east, north, south, so ymax comes before ymin.
  add("      West_Bounding_Coordinate: " + FormatDouble(run.extent.xmin));
  add("      East_Bounding_Coordinate: " + FormatDouble(run.extent.xmax));
  add("      North_Bounding_Coordinate: " + FormatDouble(run.extent.ymax));
  add("      South_Bounding_Coordinate: " + FormatDouble(run.extent.ymin));
  add("  Keywords:");
  add("    Theme:");
  add("      Theme_Keyword_Thesaurus: None");
  add("      Theme_Keyword: water quality");
  add("      Theme_Keyword: watershed");
  add("      Theme_Keyword: impervious surface");
  add("      Theme_Keyword: landcover");
  add("      Theme_Keyword: GIS spatial analysis");
  add("    Place:");
  add("      Place_Keyword_Thesaurus: None");
  add("      Place_Keyword: United States");
  add("  Access_Constraints: " + basedOn);
  add("  Use_Constraints: " + basedOn);
  add("");
  add("Data_Quality_Information:");
  add("  Logical_Consistency_Report: none");
  add("  Completeness_Report: none");
  add("  Positional_Accuracy:");
  add("    Horizontal_Positional_Accuracy:");
  add("      Horizontal_Positional_Accuracy_Report: " + basedOn);
  add("  Lineage:");
  add("    Process_Step:");
  add("      Process_Description:");
  add("        This data set was created using the ArcMap 8.x extension Quarolin Tool.");
  add("        The tool overlaid the polygon layer " + request.analysisTheme + " on the " + request.lcTheme +
      " land cover grid to calculate ");
  add("        the total area of each land cover category within each polygon. The impervious surface area "
      "for each land cover category within each polygon was calculated ");
  add("        by multiplying the total area for each land cover category within the polygon by the "
      "impervious surface coefficients defined for the land cover category.");
  add("        Then analysis field (" + run.analysisFieldName + ") within the analysis theme (" +
      request.analysisTheme + ")" + " defined the grouping of the polygons for aggregating impervious surfave values.");
  add("");
  add("         The following table lists the impervious coefficients applied to calculate the impervious surface "
      " area within each polygon.");
  add("");
  add("           Values,ClassName,High,Medium.Low");
  for (const LandClass& landClass : request.classes) add(ClassLine("             ", landClass));
  add("    ");
  // A null word means the coefficients were calculated from density, and the else branch then
  // prints the field and the cut-offs. An option added to FixedOptionWord needs no change here.
  if (const char* word = FixedOptionWord(request.popDensity)) {
    add(std::string("         This analysis applied the ") + word +
        " population coefficient to all calculations of impervious surface area.");
  } else {
    add("         The population coefficient applied for each impervious surface area calculation was identified "
        "using the value of the " + density.field + " field within the " + density.layer +
        " theme. The cutoffs for each population density calculation were defined as:");
    add("         High >= " + density.high.text);
    add("         Medium between " + density.high.text + " and " + density.low.text);
    add("         Low <= " + density.low.text);
  }
  add("");
  if (!request.scenarios.empty()) {
    // Lists the rows of one outcome, in request order, and is called once for each. With three
    // rows of which the second was skipped, rows(true) gives the first and third, rows(false) the
    // second.
    auto rows = [&](bool applied) {
      std::vector<std::string> lines;
      for (std::size_t i = 0; i < request.scenarios.size(); ++i) {
        const ScenarioRow& row = request.scenarios[i];
        const std::string& skipped = SkippedBecause(run, i);
        // An empty reason means applied; a row whose outcome differs from the one asked for is
        // passed over.
        if (skipped.empty() != applied) continue;
        lines.push_back("      -changed land cover class within " + row.layer + " theme to " + row.className +
                        (applied ? "." : ": skipped, " + skipped + "."));
      }
      return lines;
    };
    // The heading appears only with at least one applied row, so a run that skipped all its
    // scenarios doesn't claim a reclassification.
    if (const std::vector<std::string> applied = rows(true); !applied.empty()) {
      add("    The following change scenarios were applied in the calculation of the impervious surface area.");
      for (const std::string& line : applied) add(line);
      add("         These scenarios impacted the impervious surface area calculations by performing a virtual "
          "reclassification of the land cover grid as defined by each change scenario.");
    }
    // Skipped rows get a heading of their own, which says that they did not change the result.
    if (const std::vector<std::string> skipped = rows(false); !skipped.empty()) {
      add("    The following change scenarios were skipped and did not change the calculation of the impervious "
          "surface area.");
      for (const std::string& line : skipped) add(line);
    }
    // Closes the section once, whichever of the two lists were printed.
    add("  ");
  }
  add("         See " + settings.webAddress + " for more details on QUARO processing");
  add("");
  add("      Process_Date: " + times.dateForm);
  add("      Process_Contact:");
  add("        Contact_Information:");
  add("          Contact_Organiaztion_Primary:");
  add("            Contact_Organiztion: " + settings.organization);
  add("          Contact_Address:");
  add("            Address_Type: mailing and physical address");
  add("            Address: " + settings.streetAddress);
  add("            City: " + settings.city);
  add("            State_or_Province: " + settings.stateOrProvince);
  add("            Postal_Code: " + settings.postalCode);
  add("            Country: " + settings.country);
  add("          Contact_Voice_Telephone: " + settings.voiceTelephone);
  add("");
  add("Spatial_Data_Organization_Information:");
  add("  Direct_Spatial_Reference_Method: Vector");
  add("");
  add("Spatial_Reference_Information:");
  add("  Horizontal_Coordinate_System_Definition:");
  // Only the kind of coordinate system is known here. The bracketed texts are literal output, left
  // as blanks to be filled in by hand, and the planar form has its own set of them.
  if (run.geographic) {
    add("    Geographic:");
    add("      Latitude_Resolution: <enter value>");
    add("      Longitude_Resolution: <enter value>");
    add("      Geographic_Coordinate_Units: <enter value>");
  } else {
    add("    Planar:");
    add("      <enter map projection or grid coordinate system information>");
    add("      Planar_Coordinate_Information:");
    add("        Planar_Coordinate_Encoding_Method: <enter value>");
    add("        Coordinate_Represenstation:");
    add("          Abscissa_Resolution: <enter value>");
    add("          Ordinate_Resolution: <enter value>");
    add("        Planar_Distance_Units: <enter value>");
    add("");
  }
  add("Entity_and_Attribute_Information:");
  add("  Detailed_Description:");
  add("    Entity_Type:");
  add("      Entity_Type_Label: Percent impervious surface area coverage");
  add("      Entity_Type_Definition: Percent impervious surface area caverage as calculated "
      "by QUARO based on the process described within the processing step section.");
  add("      Entity_Type_Definition_Source: " + settings.organization);
  // One block per output field, in the order of run.fields. The blocks depend on each field's
  // position member and not on its place in this list.
  for (const ReportField& field : run.fields) AddAttributeBlock(add, field, run);
  add(" ");
  add("Metadata_Reference_Information:");
  // Takes the long form with weekday and time, whereas the dates further up use the compact eight
  // digits.
  add("  Metadata_Date: " + times.longForm);
  add("  Metadata_Contact:");
  add("    Contact_Information:");
  add("      Contact_Organization: " + settings.organization);
  add("    Contact_Address:");
  add("      Address_Type: mailing and physical address");
  add("      Address: " + settings.streetAddress);
  add("      City: " + settings.city);
  add("      State_or_Province: " + settings.stateOrProvince);
  add("      Postal_Code: " + settings.postalCode);
  add("      Country: " + settings.country);
  add("    Contace_Voice_Telephone: " + settings.voiceTelephone);
  add("    Contact_Facsimile_Telephone: " + settings.facsimileTelephone);
  add("    Contact_Electronic_Mail_Address: " + settings.mailAddress);
  add("    Hours_of_Service: " + settings.hoursOfService);
  add("Metadata_Standard_Name: FGDC Content Standards for Digital Geospatial Metadata");
  add("Metadata_Standard_Version: FGDC-STD-001-1998");
  add("Metadata_Access_Constraints: None");
  add("Metadata_Use_Constraints: None");
  add("Metadata_Security_Information:");
  add("  Metadata_Security_Classification_System: None");
  add("  Metadata_Security_Classification: Unclassified");
  add("  Metadata_Security_Handling_Description: None.");
}

// Gathers the same lines that WriteMetadataReportFile writes, without line ends. It holds the full
// text in memory, so for runs with very many units the file version is the one to use.
Lines MetadataReportLines(const RunReportData& run, const RunTimes& times, const ReportSettings& settings) {
  Lines lines;
  MetadataReport(run, times, settings, [&lines](std::string line) { lines.push_back(std::move(line)); });
  return lines;
}

// Passes ready lines through the same writer as the metadata report, so both files get the same
// line ends and the same errors. An empty list makes an empty file.
void WriteReportFile(const std::string& path, const std::vector<std::string>& lines) {
  WriteLines(path, [&](const LineSink& add) {
    for (const std::string& line : lines) add(line);
  });
}

// Connects the producer directly to the file, so memory use stays near one chunk whatever the
// number of units. Raises Error when the file can't be opened or written; after a failed write,
// part of the report may be left on disk.
void WriteMetadataReportFile(const std::string& path, const RunReportData& run, const RunTimes& times,
                             const ReportSettings& settings) {
  WriteLines(path, [&](const LineSink& add) { MetadataReport(run, times, settings, add); });
}

}  // namespace quaro::engine
