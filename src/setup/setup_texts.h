/*
 * Gathers the strings that the analysis dialogs show, along with module names used for error
 * handling. Each is an inline constexpr pointer to a literal, so the header can be included in
 * several sources without duplicate definitions. The scenario rows take their captions and prompts
 * from here.
 */
#pragma once

// The analysis dialogs' own texts: captions, titles and messages.

namespace quaro::setup::texts {

// Handlers in scenario_rows.cpp pass this beside their own name to Reporting, so it is an
// identifier and not a caption.
inline constexpr const char* kParamsModule = "ISParams";
inline constexpr const char* kPDensityModule = "ISPDensity";

// Population-density dialog.
inline constexpr const char* kPDensityTitle = "Population Density Calculation";
inline constexpr const char* kNoPDenTheme = "No Population Density theme selected, please select from dropdown list.";
inline constexpr const char* kNoPDenField = "No Populaiton Density field selected, please select from dropdown list.";
inline constexpr const char* kNotNumeric = "Numeric value must be entered in field.";
inline constexpr const char* kLowNotBelowHigh =
    "Population density \"Low\" value must be less than the \"High\" value.";

// Analysis dialog.
inline constexpr const char* kParamsTitle = "Quarolin Tool";
inline constexpr const char* kMeters = "Meters";
inline constexpr const char* kFeet = "Feet";
inline constexpr const char* kNoAnalysisTheme = "No Analysis theme selected, please select from dropdown list.";
inline constexpr const char* kNoLCTheme = "No Land Cover theme selected, please select from dropdown list.";
inline constexpr const char* kNoLCUnits = "Land Cover units not defined, please select from dropdown list.";
inline constexpr const char* kNoLCType = "Land Cover Type not defined, please select from dropdown list.";
inline constexpr const char* kNoAnalysisUnit = "Analysis unit not defined, please select from dropdown list.";
inline constexpr const char* kNoPopDensity = "Population Density option not defined, please select option.";
inline constexpr const char* kNoOutputTheme = "Output Theme not defined, please enter a name.";
inline constexpr const char* kNoDSTheme = "No theme selected, please select from dropdown list.";
inline constexpr const char* kNoDSClass = "No class selected, please select from dropdown list.";
inline constexpr const char* kSpecifyOutput = "Please specify an output name.";
inline constexpr const char* kShapefileNameTitle = "Shapefile Name";
inline constexpr const char* kEnterShapefileName = "Please enter a shapefile name.";
inline constexpr const char* kShapefileNameQuestionTitle = "Shapefile Name?";
// Only the title is constant: AcceptOutputText composes the message itself, because it names the
// chosen folder.
inline constexpr const char* kOutputLocationTitle = "Output Location";
inline constexpr const char* kBrowseTitle = "Select Output Shapefile";
// Captions and patterns alternate between bars, so a new format needs both halves. This is not the
// ";;" form that QFileDialog takes. The two extensions are those WithShapefileExtension leaves as
// typed.
inline constexpr const char* kBrowseFilter = "Shapefile (*.shp)|*.shp|GeoPackage (*.gpkg)|*.gpkg";
inline constexpr const char* kBrowseCancelled = "quaro";

// Scenario rows.
inline constexpr const char* kNoLCTypeForDS =
    "No Land Cover Type defined, please select from the dropdown list before adding Development Scenarios";
// Heads both the question for a number and the message that refuses it.
inline constexpr const char* kDeleteScenarioTitle = "Delete Scenario";
inline constexpr const char* kDeleteScenarioPrompt = "Enter number of scenario to delete:";
// Shown for a number below 1 or beyond the last row.
inline constexpr const char* kInvalidScenario = "Invalid scenario number";
// Reads as one sentence with kLayerTo, the layer box standing between them and the class box
// after. Both labels have fixed widths in scenario_rows.cpp, 3500 and 900 twips, so longer wording
// needs wider boxes there.
inline constexpr const char* kChangeWithin = "Change land cover classes within";
inline constexpr const char* kLayerTo = "layer to";

}  // namespace quaro::setup::texts
