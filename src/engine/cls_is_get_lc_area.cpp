/*
 * Turns analysis units into a table of land area and impervious area per land-cover class.
 * isGetLCArea clears the previous results and hands over to Tabulate, which rasterizes the units
 * into zones, has the host tabulate class areas over them, and lets CalculateAreas fill the area
 * table. The host answers by zone row id, so AnalysisFieldValues turns ids back into unit keys
 * through the zone raster held in zoneLayer_. Options such as exclusions or no-data counting must
 * be set before isGetLCArea, and the result accessors describe its latest call. A failure ends in
 * a null table, with two flags choosing which message the user sees.
 */
#include "engine/cls_is_get_lc_area.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <exception>
#include <map>
#include <optional>
#include <vector>

#include "engine/area_table.h"
#include "engine/bas_util.h"
#include "engine/cls_is_table_functions.h"
#include "engine/coefficient_lookup.h"
#include "engine/kept_tables.h"
#include "errors/trap.h"
#include "ui/prompts.h"
#include "util/error.h"
#include "util/number_text.h"

namespace quaro::engine {

namespace {

constexpr const char* kZoneValueField = "Value";
// Length of the tabulated class fields' prefix ("VALUE_").
constexpr std::size_t kClassPrefixLength = 6;

// The grid value a tabulated class field stands for: the number after the
// host's prefix.
std::int64_t TabulatedClassValue(const std::string& fieldName) {
  // "VALUE_21" gives 21. The prefix is skipped by its length alone; its letters aren't compared.
  std::int64_t value = 0;
  const char* last = fieldName.data() + fieldName.size();
  // A name no longer than the prefix gives an empty range, so the pointer never runs past the end
  // of the string.
  const char* first = fieldName.size() > kClassPrefixLength ? fieldName.data() + kClassPrefixLength : last;
  const auto [end, failure] = std::from_chars(first, last, value);
  // The whole remainder has to be the number: "VALUE_2x" stops before the end and is refused, as
  // is a number too large for 64 bits.
  if (first == last || failure != std::errc() || end != last) {
    throw Error(errc::kInvalidProcedureCall, kErrorSource,
                "The tabulated field " + fieldName + " names no class value");
  }
  return value;
}

// A zone's no-data cells, as whole cells or, by fractions, as the sum of their parts.
std::map<std::int64_t, double> NoDataCellsOf(const host::TabulationResult& result) {
  // Parts win when the host gave them; otherwise whole counts are widened to double, so callers
  // handle one form only.
  if (!result.noDataParts.empty()) return result.noDataParts;
  std::map<std::int64_t, double> cells;
  for (const auto& [rowId, count] : result.noDataCells) cells.emplace(rowId, static_cast<double>(count));
  return cells;
}

[[noreturn]] void ObjectNotSet() {
  throw Error(errc::kObjectNotSet, kErrorSource, "Object variable or With block variable not set");
}

// A path as a POSIX shell takes it, quoted when it holds anything beyond
// letters, digits and "/._-+:,".
std::string ShellWord(const std::string& path) {
  // The character is taken as unsigned because isalnum is undefined for negative values, which
  // bytes of a non-ASCII path can be. An empty path is not plain, so it comes out as a pair of
  // quotes instead of vanishing from the command.
  const bool plain = !path.empty() && std::all_of(path.begin(), path.end(), [](unsigned char c) {
    return std::isalnum(c) || std::strchr("/._-+:,", c);
  });
  if (plain) return path;
  std::string quoted = "'";
  // A single quote can't be escaped inside single quotes, so it closes the quoting, adds an
  // escaped quote and opens it again: it's becomes 'it'\''s'.
  for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The cells of one class inside the units: its tabulated areas added up,
// over the cell area.
std::int64_t CellsOfClass(host::ITable& tabulated, int field, double cellArea) {
  // Works on the tabulated areas before conversion, so cellArea must be in square map units too:
  // 4500 over cells of 900 gives 5. Rounding absorbs floating-point error and, when cells are
  // weighed by fractions, turns the sum of parts into a whole count.
  double area = 0;
  for (auto cursor = tabulated.Search(); const host::Row* row = cursor->Next();)
    area += host::ValueToDouble(row->Get(field));
  return cellArea > 0 ? std::llround(area / cellArea) : 0;
}

// The refusal of a class the set lacks, with how many cells it has and,
// for a value that commonly marks cells without data (0, or the largest
// value of the grid's type), how to declare it so.
std::string MissingClassMessage(std::int64_t value, std::int64_t cells, const host::IRaster& grid) {
  const std::string classValue = FormatInteger(value);
  std::string text =
      "No coefficients defined in the selected Coefficient Set for the land cover class " + classValue + "!";
  text += "\rThe land cover grid has " + std::to_string(cells) + (cells == 1 ? " cell" : " cells") +
          " of this class inside the analysis units.";
  if (value == 0 || static_cast<double>(value) == grid.LargestCellValue()) {
    // A grid without a path is shown by its name, so the suggested command still names something
    // the user can recognise.
    const std::string file = grid.Path().empty() ? grid.Name() : grid.Path();
    text += "\rIf " + classValue + " marks cells without data, declare it as the grid's no-data value and run the "
            "analysis again:\r  gdal_edit.py -a_nodata " + classValue + " " + ShellWord(file);
  }
  return text;
}

}  // namespace

// One 30 m cell is 900 square metres, which gives 0.09 hectares; 43560 square feet give just under
// 1 acre. The 0 for other units raises no error here: every area multiplied by it becomes 0.
double AreaFactor(GridUnit units) {
  switch (units) {
    case GridUnit::Feet:
      return kSquareFeetToAcres;
    case GridUnit::Meters:
      return kSquareMetersToHectares;
    case GridUnit::Other:
      break;
  }
  return 0;
}

// An empty progress callback is replaced at once, so later code can scale and pass on progress_
// without testing it.
clsISGetLCArea::clsISGetLCArea(host::IApplication& application, ui::Prompts& prompts, host::Progress progress)
    : application_(application), prompts_(prompts), progress_(progress ? std::move(progress) : host::NoProgress()) {}

host::TablePtr clsISGetLCArea::isGetLCArea(const LCAreaRequest& request) {
  workFolder_ = request.landCover.workFolder;
  analysisLayer_ = request.analysisTheme;
  landClasses_ = request.landCover.classes;
  popDensity_ = request.landCover.popDensity;
  fractions_ = request.landCover.cells == CellRule::Fraction;
  // Cleared before any work, so that an early failure can't leave the previous call's results
  // behind the accessors. A late failure may still leave this call's results filled in; the
  // returned pointer is what tells success.
  keysTouchingNoData_.reset();
  overlappingKeys_.clear();
  noDataAreas_.reset();
  measured_.reset();
  measuredNoDataCells_ = 0;

  const host::FeatureLayerPtr& AnalysisTheme = request.analysisTheme;
  const host::RasterLayerPtr& lcTheme = request.landCover.lcTheme;
  host::TablePtr result;
  try {
    result = Tabulate(request);
  } catch (...) {
    // ConvertShapeToRaster leaves this flag set until its raster exists. A null zone layer then
    // makes Tabulate throw, and the flag selects the message about overlap in place of the general
    // error report.
    if (rasterizingFailed_) {
      prompts_.Message(
          "An error occurred while calculating land area and impervious surface area. \r"
          "Check that the Analysis Layer and the Land Cover Layer overlap.",
          16, "Error: Area Calculations");
    } else if (!noOverlap_) {
      // Raises the exception being handled again inside the wrapper, so it is reported under this
      // method's name like an error thrown there directly.
      Reporting({"isGetLCArea", kGetLCAreaModule}, [] { std::rethrow_exception(std::current_exception()); });
    }
    result = nullptr;
  }
  // Missing overlap is no exception: Tabulate sets the flag and returns null, and the message is
  // made here.
  if (!result && noOverlap_) {
    prompts_.Message("None of the selected features within " + (AnalysisTheme ? AnalysisTheme->Name() : "") +
                         "\r intersect with the Land Cover layer " + (lcTheme ? lcTheme->Name() : ""),
                     48, "Error: Area Calculation");
  }
  // The flags are not reset at the top of the method, so each path has to pass through here; an
  // early return above would carry a stale flag into the next call. The cached attribute table
  // must go as well, or the next call would look up its keys in this call's zone raster.
  zoneAttributes_.reset();
  zoneLayer_.reset();
  analysisLayer_.reset();
  landClasses_ = nullptr;
  fractions_ = false;
  rasterizingFailed_ = false;
  noOverlap_ = false;
  return result;
}

host::TablePtr clsISGetLCArea::Tabulate(const LCAreaRequest& request) {
  const host::RasterLayerPtr& lcTheme = request.landCover.lcTheme;
  const std::string& ZoneField = request.zoneField;
  if (!analysisLayer_ || !lcTheme) ObjectNotSet();
  host::FeatureClassPtr analysisClass = analysisLayer_->FeatureClass();
  if (!analysisClass) ObjectNotSet();

  // The key as the analysis layer holds it (a GeoPackage keeps a long name,
  // a shapefile the run made holds it shortened); the dBASE form of it names
  // the key in the tables the run makes (the zone raster's, the area table).
  const std::string keyName = StoredFieldName(ZoneField, *analysisClass);
  if (keyName.empty()) throw Error(errc::kInvalidProcedureCall, kErrorSource, "Field not found: " + ZoneField);
  const std::string shortKey = SetFieldName(keyName, *analysisClass, prompts_);
  const bool textKey = analysisClass->Field(analysisClass->FindField(keyName)).type == host::FieldType::Text;
  // A number key is itself the zone value, so it is read from "Value". A text key can't be a cell
  // value, so it is read from the zone raster's column of the shortened name.
  const std::string zoneKeyField = textKey ? shortKey : kZoneValueField;

  // Has to come before any key lookup, since AnalysisFieldValues reads the raster stored here.
  zoneLayer_ = ConvertShapeToRaster(*analysisLayer_, *lcTheme, keyName, request.tmpZone);
  if (!zoneLayer_ || !zoneLayer_->Raster()) ObjectNotSet();
  host::RasterPtr classes = lcTheme->Raster();
  if (!classes) ObjectNotSet();

  CheckRasterExtension();
  host::IRasterAnalysis* analysis = application_.RasterAnalysis();
  if (!analysis) ObjectNotSet();
  if (request.landCover.kept) analysis->WriteRaster(*zoneLayer_->Raster(), host::NoProgress());
  // Rasterizing reports the first tenth of the progress, tabulating the rest.
  const host::Progress tabulating = host::ScaledProgress(0.1, 1, progress_);
  host::TablePtr tabulated;
  std::optional<std::vector<std::int64_t>> touching;
  std::vector<std::int64_t> overlapping;
  std::optional<std::map<std::int64_t, double>> noDataCells;  // by fractions: sums of parts
  // Kept apart from the table pointer because a pass can succeed and still give no table. That
  // means no overlap, and must not start a second tabulation below.
  bool tabulatedOnce = false;
  const bool measuring = !imperviousPath_.empty();
  std::optional<host::MeasuredImpervious> measured;
  // One pass serves all these requests. If only the touching units were asked for and the host
  // doesn't support it, the error is dropped, `touching` stays empty and a simpler tabulation
  // below takes over. Counting no-data cells alone doesn't need this pass.
  if (findKeysTouchingNoData_ || fractions_ || measuring) {
    try {
      host::TabulationResult result = analysis->Tabulate(*zoneLayer_->Raster(), kZoneValueField, *classes,
                                                         {.zonesTouchingNoData = findKeysTouchingNoData_,
                                                          .fractions = fractions_,
                                                          .imperviousPath = imperviousPath_,
                                                          .measuredByClass = measuredByClass_},
                                                         tabulating);
      tabulated = result.table;
      tabulatedOnce = true;
      if (findKeysTouchingNoData_) touching = std::move(result.zonesTouchingNoData);
      overlapping = std::move(result.zonesOverlapping);
      noDataCells = NoDataCellsOf(result);
      measured = std::move(result.measured);
    } catch (const Error& error) {
      // Fractions or a measure were asked for: a host without them can't stand in.
      if (fractions_ || measuring || error.number() != errc::kNotSupported) throw;
    }
  }
  if (!tabulatedOnce && countNoData_) {
    host::TabulationResult result =
        analysis->TabulateAreaWithNoData(*zoneLayer_->Raster(), kZoneValueField, *classes, tabulating);
    tabulated = result.table;
    overlapping = std::move(result.zonesOverlapping);
    noDataCells = NoDataCellsOf(result);
  } else if (!tabulatedOnce) {
    tabulated = analysis->TabulateArea(*zoneLayer_->Raster(), kZoneValueField, *classes, tabulating);
  }
  // The combined pass fills noDataCells even when nobody asked for the count, hence the test of
  // both.
  if (countNoData_ && noDataCells) {
    // The area of one cell in output units: with 30 m cells it is 0.09 hectares, so 12 no-data
    // cells make 1.08.
    const double cellArea = classes->CellSizeX() * classes->CellSizeY() * AreaFactor(request.landCover.units);
    noDataAreas_.emplace();
    for (const auto& [rowId, cells] : *noDataCells)
      noDataAreas_->emplace_back(AnalysisFieldValues(zoneKeyField, rowId), cells * cellArea);
  }
  if (measured) {
    const double factor = AreaFactor(request.landCover.units);
    measured_.emplace();
    measuredNoDataCells_ = measured->noDataCells;
    // Areas arrive by zone row id in square map units. A unit without an entry in byClass keeps an
    // empty class list.
    for (const auto& [rowId, area] : measured->area) {
      KeyMeasure& unit = measured_->emplace_back();
      unit.key = AnalysisFieldValues(zoneKeyField, rowId);
      unit.area = area * factor;
      if (auto found = measured->byClass.find(rowId); found != measured->byClass.end())
        for (const auto& [classValue, part] : found->second) unit.byClass.emplace_back(classValue, part * factor);
    }
  }
  for (std::int64_t rowId : overlapping) overlappingKeys_.push_back(AnalysisFieldValues(zoneKeyField, rowId));
  // An empty list says that no unit touches no-data cells, while nullopt says that it isn't known;
  // the difference is passed on to the caller.
  if (touching) {
    keysTouchingNoData_.emplace();
    for (std::int64_t rowId : *touching) keysTouchingNoData_->push_back(AnalysisFieldValues(zoneKeyField, rowId));
  }
  if (!tabulated) {
    noOverlap_ = true;
    return nullptr;
  }
  const int fieldCount = tabulated->FieldCount();
  clsISTableFunctions tables(application_, prompts_);
  // The tabulated table has two leading fields and one per class; the area table needs two leading
  // fields and two per class. With 3 classes, 5 fields become 2 * 5 - 2 = 8.
  host::TablePtr areaTable =
      tables.createDBF(request.areaTemp, shortKey, 2 * fieldCount - 2, *tabulated, workFolder_);
  if (!areaTable) return nullptr;
  // Handed over before it is filled, so the table is registered even if CalculateAreas then fails.
  if (request.landCover.kept) request.landCover.kept->Keep(areaTable);
  return CalculateAreas(*areaTable, *tabulated, zoneKeyField, request.landCover.units, *classes) ? areaTable
                                                                                                 : nullptr;
}

// Writes one row per tabulated row, in the same order. A class without a coefficient stops the
// whole table: the user is told, false comes back and Tabulate discards the result, however many
// rows were already added.
bool clsISGetLCArea::CalculateAreas(host::ITable& areaTable, host::ITable& tabulated, const std::string& keyField,
                                    GridUnit units, const host::IRaster& landCover) {
  return Reporting({"CalculateAreas", kGetLCAreaModule}, false, [&] {
    const double factor = AreaFactor(units);
    auto insert = areaTable.Insert(true);
    host::Row buffer = areaTable.CreateRowBuffer();
    const int k = tabulated.FieldCount();
    std::vector<double> landAreas(static_cast<std::size_t>(k - 1));
    std::vector<double> imperviousAreas(static_cast<std::size_t>(k - 1));
    // Each class field's value and its class, found once.
    std::vector<std::int64_t> classValues;
    // Runs parallel to classValues. An entry is null when the set lacks the class or there is no
    // set; that is no error until a row asks for its coefficient.
    std::vector<const LandClass*> classes;
    for (int i = 2; i < k; ++i) {
      classValues.push_back(TabulatedClassValue(tabulated.Field(i).name));
      classes.push_back(landClasses_ ? landClasses_->Find(classValues.back()) : nullptr);
    }

    // The zone value that names the key (a number key's own value) comes
    // with each tabulated row; only a text key is looked up in the zone
    // raster's table.
    const bool keyInRow = k > 1 && tabulated.FindField(keyField) == 1;
    // The area table's "area" and "ISarea" fields, in order, found once.
    std::vector<std::pair<int, bool>> areaFields;
    // Fields are told apart by the start of their names. The test is case-sensitive and "ISarea"
    // doesn't begin with "area", so no field matches both. Their order matters: the first "area"
    // field belongs to the first class field, and so on.
    for (int f = 2; f < areaTable.FieldCount(); ++f) {
      const std::string& name = areaTable.Field(f).name;
      if (name.compare(0, 4, "area") == 0) {
        areaFields.emplace_back(f, true);
      } else if (name.compare(0, 6, "ISarea") == 0) {
        areaFields.emplace_back(f, false);
      }
    }
    // The run's own area table takes the values without a row buffer.
    auto* fast = dynamic_cast<AreaTable*>(&areaTable);
    std::vector<std::pair<int, double>> values;
    auto cursor = tabulated.Search();
    while (const host::Row* row = cursor->Next()) {
      // Without the key in the row, the row id leads to it; a negative id means the row carries
      // none, and the first field is used instead.
      const std::string key =
          keyInRow ? host::ValueToText(row->Get(1))
                   : AnalysisFieldValues(keyField, row->Oid() >= 0 ? row->Oid()
                                                                  : static_cast<std::int64_t>(host::ValueToDouble(row->Get(0))));
      std::size_t j = 0;
      for (int i = 2; i < k; ++i, ++j) {
        // Looked up for each row, not once per class, because the coefficient can also depend on
        // the density digit in the unit's key.
        const double coefficient = LookupCoefficient(classes[j], key);
        if (coefficient == kMissingCoefficient) {
          // Scans the tabulated table again, which costs time only on this failing path. The
          // refusal doesn't depend on the current unit holding the class, so the count covers all
          // units.
          const std::int64_t cells = CellsOfClass(tabulated, i, landCover.CellSizeX() * landCover.CellSizeY());
          prompts_.Message(MissingClassMessage(classValues[j], cells, landCover), 16, "Invalid Coefficient");
          return false;
        }
        landAreas[j] = host::ValueToDouble(row->Get(i)) * factor;
        // As every step that sets an impervious area makes it (scenarios,
        // the range), so that a lower coefficient never gives more.
        imperviousAreas[j] = ImperviousArea(landAreas[j], coefficient);
      }
      // Two separate counters let land and impervious fields be interleaved or grouped: for area,
      // ISarea, area, ISarea the slots taken are 0, 0, 1, 1. The checked at() throws if the table
      // has more such fields than slots.
      std::size_t nextLand = 0;
      std::size_t nextImpervious = 0;
      // Both branches must store the same numbers in the same fields; a change to one belongs in
      // the other too.
      if (fast) {
        values.clear();
        for (const auto& [f, land] : areaFields)
          values.emplace_back(f, land ? landAreas.at(nextLand++) : imperviousAreas.at(nextImpervious++));
        fast->AppendValues(key, values);
        continue;
      }
      // One buffer serves all rows. The key and each matched area field are overwritten every
      // time, so no value of the previous unit remains in them.
      buffer.Set(1, key);
      for (const auto& [f, land] : areaFields) {
        if (land) {
          buffer.Set(f, landAreas.at(nextLand++));
        } else {
          buffer.Set(f, imperviousAreas.at(nextImpervious++));
        }
      }
      insert->Insert(buffer);
    }
    insert->Flush();
    return true;
  });
}

// Gives the key as text, the form in which the area table and the result lists hold it, so that
// they can be matched. Valid only while a tabulation is under way, since zoneLayer_ is released
// afterwards.
std::string clsISGetLCArea::AnalysisFieldValues(const std::string& keyField, std::int64_t rowId) {
  return Reporting({"AnalysisFieldValues", kGetLCAreaModule}, std::string(), [&] {
    if (!zoneLayer_ || !zoneLayer_->Raster()) ObjectNotSet();
    // Fetched on first use and then reused, as this runs once per unit and for several lists.
    if (!zoneAttributes_) zoneAttributes_ = zoneLayer_->Raster()->AttributeTable();
    if (!zoneAttributes_) ObjectNotSet();
    int position = zoneAttributes_->FindField(keyField);
    if (position < 0) throw Error(errc::kInvalidProcedureCall, kErrorSource, "Field not found: " + keyField);
    return host::ValueToText(zoneAttributes_->GetRow(rowId).Get(position));
  });
}

// The qualified name is needed: inside the class, the member hides the free function of the same
// name.
double clsISGetLCArea::LookupCoefficient(const LandClass* landClass, const std::string& key) const {
  return engine::LookupCoefficient(landClass, popDensity_, DensityDigit(key));
}

host::RasterLayerPtr clsISGetLCArea::ConvertShapeToRaster(host::IFeatureLayer& analysis,
                                                          const host::IRasterLayer& landCover,
                                                          const std::string& keyField,
                                                          const std::string& rasterName) {
  return Reporting({"ConvertShapeToRaster", kGetLCAreaModule}, host::RasterLayerPtr(), [&]() -> host::RasterLayerPtr {
    rasterizingFailed_ = true;  // cleared below once the conversion has worked
    host::IRasterAnalysis* rasterAnalysis = application_.RasterAnalysis();
    host::RasterPtr grid = landCover.Raster();
    if (!rasterAnalysis || !grid) ObjectNotSet();

    host::FeatureDescription features;
    features.featureClass = analysis.FeatureClass();
    features.valueField = keyField;
    // With at least one feature selected, only the selection is rasterized; with none selected,
    // the whole layer is.
    features.selectedOnly = analysis.SelectionCount() >= 1;
    if (features.selectedOnly) features.selection = analysis.SelectedOids();
    features.excluded = excluded_;
    features.fractions = fractions_;

    // The grid's own extent and cells; the host reads only the blocks that
    // the features cover.
    host::AnalysisEnvironment environment;
    // Taking extent, cell size and spatial reference from the land-cover grid makes the zone cells
    // line up with its cells. The environment must be set before FeaturesToRaster runs.
    environment.extent = grid->Extent();
    environment.cellSize = grid->CellSizeX();
    environment.spatialReference = grid->GetSpatialReference();
    rasterAnalysis->SetEnvironment(environment);

    host::RasterPtr zones = rasterAnalysis->FeaturesToRaster(features, TempFolder(workFolder_), rasterName,
                                                             host::ScaledProgress(0, 0.1, progress_));
    if (!zones) ObjectNotSet();
    rasterizingFailed_ = false;
    return application_.CreateRasterLayer(zones);
  });
}

// A failure here shows a message but doesn't stop the caller; Tabulate goes on and ends only if
// the host then offers no raster analysis.
void clsISGetLCArea::CheckRasterExtension() {
  try {
    host::IExtensionManager& extensions = application_.Extensions();
    host::IExtension* extension = extensions.FindExtension(host::kRasterExtensionProgId);
    extension = extensions.AddExtension(host::kRasterExtensionProgId);
    // An extension that is missing or can't be configured gives null here and so leads to the same
    // message.
    auto* config = dynamic_cast<host::IExtensionConfig*>(extension);
    if (!config) ObjectNotSet();
    config->SetState(static_cast<int>(host::ExtensionState::Enabled));
  } catch (...) {
    prompts_.Message("Spatial Analyst extension is required.", 16, "Error: Spatial Analyst Required");
  }
}

}  // namespace quaro::engine
