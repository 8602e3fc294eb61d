// The run driver over the in-memory host, with scripted tabulation and
// dissolve: result fields, completeness marks, legend, reports, the lock
// and the clean-up.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "engine/cls_is_execute_model.h"
#include "engine/run_lock.h"
#include "engine_fakes.h"
#include "host/gdal/gdal_workspace.h"
#include "params/write_params.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"
#include "ui/scripted_prompts.h"

namespace quaro::test {
namespace {

namespace fs = std::filesystem;
using host::FieldType;

// Gives each test a map with four units and a land cover grid, a valid parameter set and empty
// "temp" and output folders. A test scripts raster_.areas, adjusts parameters_ or the selection,
// calls Run and then inspects the output layer, the files, the prompts and the reports. Without
// any areas scripted, a run finds no overlap and fails.
class ExecuteModelTest : public ::testing::Test {
 protected:
  ExecuteModelTest() {
    // The parameter file is written into "temp", so the folder has to exist before the first run.
    fs::create_directories(install_ / "temp");
    fs::create_directories(output_);
    application_.SetWorkspaceFactory(&workspaces_);
    application_.SetGeoprocessor(&geoprocessor_);
    application_.SetRasterAnalysis(&raster_);
    auto extension = std::make_shared<host::FakeExtension>("Raster");
    application_.MemoryExtensions().Register(host::kRasterExtensionProgId, extension);

    // Units are 10 wide and start every 20, the same places where the fake dissolve puts its
    // rectangles when all four take part. Coordinates of no-data polygons therefore fit the output
    // as well as the source.
    sheds_ = host::MakePolygonLayer("sheds", {{"SHED_ID", FieldType::Integer, 6}});
    sheds_->AddFeature(host::MakeRectangle(0, 0, 10, 10), {std::int64_t{1}});
    sheds_->AddFeature(host::MakeRectangle(20, 0, 30, 10), {std::int64_t{2}});
    sheds_->AddFeature(host::MakeRectangle(40, 0, 50, 10), {std::int64_t{3}});
    sheds_->AddFeature(host::MakeRectangle(60, 0, 70, 10), {std::int64_t{4}});
    map().AddLayer(sheds_);
    landCover_ = std::make_shared<host::MemoryRaster>("lc", 10, 10, host::Envelope{0, 0, 100, 100});
    map().AddLayer(std::make_shared<host::MemoryRasterLayer>(landCover_));

    parameters_.lcTheme = "lc";
    parameters_.lcUnits = "Meters";
    parameters_.analysisTheme = "sheds";
    parameters_.analysisUnit = "SHED_ID";
    // Medium makes the second of the three percentages below count: 25 for class 21, 0 for water.
    parameters_.popDensity = PopDensityOption::Medium;
    parameters_.outputTheme = (output_ / "result.shp").string();
    parameters_.outputThemeName = "result";
    parameters_.classes = {{11, "Water", 0, 0, 0}, {21, "Developed", 40, 25, 10}};
  }

  host::MemoryMap& map() { return application_.FocusMemoryMap(); }

  // Returns false both when the parameter file can't be written and when the model fails, so
  // failures are told apart by the prompts. Each call makes a new model, which keeps settings such
  // as KeepTemp from carrying over.
  bool Run() {
    if (!WriteParamsToFile((install_ / "temp").string(), "model_params.txt", parameters_, prompts_)) return false;
    engine::clsISExecuteModel model(prompts_);
    return model.ExecuteModel(application_, install_.string(), "model_params.txt", output_.string(), "result.shp",
                              "result");
  }

  // Null when the map has no layer named "result", which is how the tests see that a failed run
  // added nothing.
  host::FeatureLayerPtr OutputLayer() {
    for (int i = 0; i < map().LayerCount(); ++i) {
      if (map().Layer(i)->Name() == "result") return host::AsFeatureLayer(map().Layer(i));
    }
    return nullptr;
  }

  // Any leftover counts, the parameter file included. The folder itself must survive the run,
  // since is_empty throws on a missing path.
  bool TempEmpty() const { return fs::is_empty(install_ / "temp"); }

  // Declared first and so destroyed last: the recording dialog stays installed while the other
  // members are torn down.
  RecordedReports reports_;
  TempDir dir_;
  fs::path install_ = dir_ / "install";
  fs::path output_ = dir_ / "out";
  // The application is given bare pointers to these three, so they are declared before it and
  // outlive it.
  host::gdal::GdalWorkspaceFactory workspaces_;
  FakeGeoprocessor geoprocessor_;
  FakeRasterAnalysis raster_;
  host::MemoryApplication application_;
  host::MemoryFeatureLayerPtr sheds_;
  host::MemoryRasterPtr landCover_;  // 10 x 10 cells of 10 x 10 map units
  AnalysisParameters parameters_;
  ui::ScriptedPrompts prompts_;
};

TEST_F(ExecuteModelTest, FillsResultFieldsFromTheAreaTable) {
  // Unit 1: 120.5 ha of which 30.125 impervious (25 % exactly); unit 2: no
  // land area at all; unit 3: water only; unit 4: outside the grid.
  raster_.areas["1"] = {{11, 0}, {21, 1205000}};
  // The zero entries keep unit 2 in the area table, so its percentage has to come out as 0 despite
  // a total of 0. Unit 4 has no entry, and that alone is what puts it outside the grid here.
  raster_.areas["2"] = {{11, 0}, {21, 0}};
  raster_.areas["3"] = {{11, 50000}, {21, 0}};
  parameters_.classes[1].LCMed = 25;
  ASSERT_TRUE(Run()) << prompts_.Describe();

  host::FeatureLayerPtr output = OutputLayer();
  ASSERT_TRUE(output);
  host::FeatureClassPtr table = output->FeatureClass();
  std::vector<std::string> names;
  // Positions 0 and 1 are the row id and the shape; the attributes start at 2.
  for (int i = 2; i < table->FieldCount(); ++i) names.push_back(table->Field(i).name);
  EXPECT_EQ(names, (std::vector<std::string>{"SHED_ID", "TotHects", "TotISHec", "pctIS", "Complete"}));
  EXPECT_EQ(table->Field(5).precision, 10);
  EXPECT_EQ(table->Field(5).scale, 2);
  EXPECT_EQ(output->FieldAlias("SHED_ID"), "SHED_ID");

  std::map<std::string, std::vector<std::string>> rows;
  for (auto cursor = table->Search(); const host::Row* row = cursor->Next();) {
    // Rows are filed under their key, so the checks don't depend on the order of the output.
    rows[host::ValueToText(row->Get(2))] = {host::ValueToText(row->Get(3)), host::ValueToText(row->Get(4)),
                                            host::ValueToText(row->Get(5)), host::ValueToText(row->Get(6))};
  }
  EXPECT_EQ(rows["1"], (std::vector<std::string>{"120.5", "30.125", "25", "Y"}));
  EXPECT_EQ(rows["2"], (std::vector<std::string>{"0", "0", "0", "Y"}));
  EXPECT_EQ(rows["3"], (std::vector<std::string>{"5", "0", "0", "Y"}));
  EXPECT_EQ(rows["4"][3], "");  // not in the area table: left as the shapefile made it

  ASSERT_TRUE(output->Renderer());
  EXPECT_EQ(output->Renderer()->field, "pctIS");
  // Written beside the staged result, naming the data where it ends up.
  ASSERT_EQ(geoprocessor_.layerFiles.size(), 1u);
  EXPECT_EQ(fs::path(geoprocessor_.layerFiles[0].path).filename(), "result.lyr");
  EXPECT_EQ(geoprocessor_.layerFiles[0].dataSource, (output_ / "result.shp").string());
  EXPECT_TRUE(fs::exists(output_ / "result.lyr"));
  EXPECT_TRUE(fs::exists(output_ / "result.prm"));
  EXPECT_TRUE(fs::exists(output_ / "result.met"));
  EXPECT_TRUE(TempEmpty());
  // The streamed part is evaluated only on failure, when there is a first report to show; front()
  // is never called on an empty list.
  EXPECT_TRUE(reports_.Reports().empty()) << reports_.Reports().front();
}

// The area table lives in memory; a run asked to keep its intermediate
// data writes it into "temp" at the end and leaves "temp" as it is, until
// the next run empties it.
TEST_F(ExecuteModelTest, KeptIntermediateDataHoldsTheAreaTableAsDbase) {
  raster_.areas["1"] = {{11, 0}, {21, 1205000}};
  raster_.areas["3"] = {{11, 50000}, {21, 0}};
  parameters_.classes[1].LCMed = 25;
  // Run can't be used here because KeepTemp has to be set on the model before it executes.
  ASSERT_TRUE(WriteParamsToFile((install_ / "temp").string(), "model_params.txt", parameters_, prompts_));
  engine::clsISExecuteModel model(prompts_);
  model.KeepTemp(true);
  ASSERT_TRUE(model.ExecuteModel(application_, install_.string(), "model_params.txt", output_.string(), "result.shp",
                                 "result"))
      << prompts_.Describe();

  // Opened through the GDAL host, which shows that the table was really written to disk.
  host::TablePtr kept = workspaces_.OpenFromFile((install_ / "temp").string())->OpenTable("areaTemp");
  ASSERT_TRUE(kept);
  std::vector<std::string> names;
  // A plain table has no shape, so only the row id comes before the attributes.
  for (int i = 1; i < kept->FieldCount(); ++i) names.push_back(kept->Field(i).name);
  EXPECT_EQ(names, (std::vector<std::string>{"SHED_ID", "area-11", "ISarea-11", "area-21", "ISarea-21"}));
  std::vector<std::vector<std::string>> rows;
  for (auto cursor = kept->Search(); const host::Row* row = cursor->Next();) {
    std::vector<std::string> texts;
    for (int i = 1; i < kept->FieldCount(); ++i) texts.push_back(host::ValueToText(row->Get(i)));
    rows.push_back(texts);
  }
  // The handle is let go before the next run clears the folder the table lies in.
  kept.reset();
  // Each class has a pair of columns, area and impervious area, in hectares. Unit 3's 50000 square
  // meters of water read 5 and 0; units 2 and 4 have no row because nothing was scripted for them.
  EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{"1", "0", "0", "120.5", "30.125"}, {"3", "5", "0", "0", "0"}}));
  EXPECT_TRUE(fs::exists(install_ / "temp" / "model_params.txt"));

  // This run keeps nothing, so both its own files and those kept by the run before must be gone
  // afterwards.
  ASSERT_TRUE(Run()) << prompts_.Describe();
  EXPECT_TRUE(TempEmpty());
}

// The output's fields carry aliases in the table (TotalHectares, ...); a
// shapefile keeps none, so the metadata labels are the stored names.
TEST_F(ExecuteModelTest, MetadataLabelsTheAttributesByTheirShapefileNames) {
  // One unit with some area is enough for the run to succeed; the figures don't matter to the
  // labels.
  raster_.areas["1"] = {{21, 100}};
  using Labels = std::vector<std::string>;
  for (const auto& [units, labels] :
       {std::pair<std::string, Labels>{"Meters", {"SHED_ID", "TotHects", "TotISHec", "pctIS", "Complete"}},
        std::pair<std::string, Labels>{"Feet", {"SHED_ID", "TotAcres", "TotISAcr", "pctIS", "Complete"}}}) {
    SCOPED_TRACE(units);
    parameters_.lcUnits = units;
    // The second pass writes to the same output name as the first, so the run must also cope with
    // a result that already exists.
    ASSERT_TRUE(Run()) << prompts_.Describe();
    std::vector<std::string> found;
    std::istringstream met(ReadFile(output_ / "result.met"));
    const std::string label = "      Attribute_Label: ";
    for (std::string line; std::getline(met, line);) {
      // Finding the label at position 0 makes this a test for a prefix; the indentation is part of
      // what must match.
      if (line.rfind(label, 0) != 0) continue;
      // getline removes only the line feed, so a carriage return would otherwise stay on the label
      // and spoil the comparison.
      if (line.back() == '\r') line.pop_back();
      found.push_back(line.substr(label.size()));
    }
    EXPECT_EQ(found, labels);
  }
}

TEST_F(ExecuteModelTest, UnitsMeetingNoDataAreMarkedAndTheUserIsTold) {
  raster_.areas["1"] = {{21, 100}};
  raster_.areas["2"] = {{21, 100}};
  // keysTouchingNoData is left unset, so the marks come from these polygons. The square reaches
  // from x 28 to 35: into unit 2, which ends at 30, and short of unit 3, which starts at 40.
  raster_.noDataPolygons = {host::MakeRectangle(28, 2, 35, 4)};  // overlaps unit 2 only
  ASSERT_TRUE(Run());
  std::map<std::string, std::string> complete;
  for (auto cursor = OutputLayer()->FeatureClass()->Search(); const host::Row* row = cursor->Next();) {
    complete[host::ValueToText(row->Get(2))] = host::ValueToText(row->Get(6));
  }
  EXPECT_EQ(complete["1"], "Y");
  EXPECT_EQ(complete["2"], "N");
  ASSERT_FALSE(prompts_.Messages().empty());
  EXPECT_EQ(prompts_.Messages().back().title, "NODATA Cells!");
  EXPECT_EQ(prompts_.Messages().back().style, 64);
}

// A host that finds the units on no-data cells itself: its answer alone
// decides (the no-data polygons are not asked for), and the units it names
// are marked and left selected on the output.
TEST_F(ExecuteModelTest, UnitsTheHostFindsOnNoDataAreMarkedAndLeftSelected) {
  // The empty set is an answer too: the host found no unit, so none may be marked and no message
  // shown.
  for (const auto& keys : {std::set<std::string>{"1", "3"}, std::set<std::string>{}}) {
    SCOPED_TRACE(keys.size());
    raster_.areas = {{"1", {{21, 100}}}, {"2", {{21, 100}}}, {"3", {{21, 100}}}};
    raster_.keysTouchingNoData = keys;
    // Laid as a trap: if the run consulted the polygons as well, unit 2 would turn to "N" in both
    // passes.
    raster_.noDataPolygons = {host::MakeRectangle(28, 2, 35, 4)};  // overlaps unit 2 only
    // Messages pile up over the passes, so only those added after this point are searched.
    const std::size_t messages = prompts_.Messages().size();
    ASSERT_TRUE(Run()) << prompts_.Describe();
    std::map<std::string, std::string> complete;
    std::set<std::string> selected;
    const std::vector<std::int64_t> oids = OutputLayer()->SelectedOids();
    for (auto cursor = OutputLayer()->FeatureClass()->Search(); const host::Row* row = cursor->Next();) {
      complete[host::ValueToText(row->Get(2))] = host::ValueToText(row->Get(6));
      if (std::find(oids.begin(), oids.end(), row->Oid()) != oids.end()) selected.insert(host::ValueToText(row->Get(2)));
    }
    // Unit 4 is left out because it has no areas, and its mark is not filled in.
    for (const char* key : {"1", "2", "3"}) EXPECT_EQ(complete[key], keys.count(key) ? "N" : "Y") << key;
    EXPECT_EQ(selected, keys);
    bool told = false;
    for (std::size_t i = messages; i < prompts_.Messages().size(); ++i)
      told = told || prompts_.Messages()[i].title == "NODATA Cells!";
    EXPECT_EQ(told, !keys.empty());
  }
}

TEST_F(ExecuteModelTest, MissingClassCoefficientStopsBeforeAnyOutputAndEmptiesTemp) {
  // Class 42 is not in the parameter set. Its 100 square map units are exactly one cell, which
  // also checks the singular wording.
  raster_.areas["1"] = {{21, 100}, {42, 100}};
  EXPECT_FALSE(Run());
  EXPECT_FALSE(OutputLayer());
  ASSERT_EQ(prompts_.Messages().size(), 1u) << prompts_.Describe();
  EXPECT_EQ(prompts_.Messages()[0],
            (ui::ShownMessage{"No coefficients defined in the selected Coefficient Set for the land cover class 42!\r"
                              "The land cover grid has 1 cell of this class inside the analysis units.",
                              16, "Invalid Coefficient"}));
  EXPECT_TRUE(TempEmpty());
}

// A missing class is counted over every unit (a cell is 100 square map
// units); 0 and the largest value of the grid's type get the hint to
// declare them as no data, with the grid's own file.
TEST_F(ExecuteModelTest, MissingClassNamesItsCellsAndHintsAtNoDataForTypicalBackgroundValues) {
  // The path holds a space, so the expected hint shows it in quotes.
  landCover_->SetLocation("/data/grids", "/data/grids/land cover.tif");
  const std::string hint = " marks cells without data, declare it as the grid's no-data value and run the analysis "
                           "again:\r  gdal_edit.py -a_nodata ";
  struct Case {
    int value;
    std::optional<double> largest;
    std::string tail;
  } cases[] = {
      {0, std::nullopt, "\rIf 0" + hint + "0 '/data/grids/land cover.tif'"},
      {255, 255.0, "\rIf 255" + hint + "255 '/data/grids/land cover.tif'"},
      {65535, 65535.0, "\rIf 65535" + hint + "65535 '/data/grids/land cover.tif'"},
      {255, 65535.0, ""},
      {42, 255.0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    landCover_->SetLargestCellValue(c.largest);
    // The areas of both units add up: 300 and 200 make 500 square map units, or 5 cells of 100.
    raster_.areas = {{"1", {{21, 100}, {c.value, 300}}}, {"2", {{21, 100}, {c.value, 200}}}};
    // Cleared on each pass, so that the check for exactly one message holds for every case.
    prompts_.Clear();
    EXPECT_FALSE(Run());
    ASSERT_EQ(prompts_.Messages().size(), 1u) << prompts_.Describe();
    EXPECT_EQ(prompts_.Messages()[0].text,
              "No coefficients defined in the selected Coefficient Set for the land cover class " +
                  std::to_string(c.value) +
                  "!\rThe land cover grid has 5 cells of this class inside the analysis units." + c.tail);
    EXPECT_TRUE(TempEmpty());
  }
}

TEST_F(ExecuteModelTest, NoOverlapWithTheGridIsToldByName) {
  // No areas are scripted, so the tabulation returns null and the run has nothing to work with.
  EXPECT_FALSE(Run());
  ASSERT_EQ(prompts_.Messages().size(), 1u) << prompts_.Describe();
  EXPECT_EQ(prompts_.Messages()[0],
            (ui::ShownMessage{"None of the selected features within sheds\r intersect with the Land Cover layer lc", 48,
                              "Error: Area Calculation"}));
  EXPECT_TRUE(TempEmpty());
}

TEST_F(ExecuteModelTest, SelectionLimitsTheOutputToTheSelectedUnits) {
  raster_.areas["1"] = {{21, 100}};
  raster_.areas["3"] = {{21, 100}};
  // The selection is by row id; the units were added in key order, so ids 1 and 3 are keys 1 and
  // 3.
  sheds_->SetSelection({1, 3});
  ASSERT_TRUE(Run());
  std::vector<std::string> keys;
  for (auto cursor = OutputLayer()->FeatureClass()->Search(); const host::Row* row = cursor->Next();) {
    keys.push_back(host::ValueToText(row->Get(2)));
  }
  // Unit 2 must be absent altogether, not present with blank results.
  EXPECT_EQ(keys, (std::vector<std::string>{"1", "3"}));
}

TEST_F(ExecuteModelTest, SecondRunIsTurnedAwayWithoutTouchingTheFirst) {
  raster_.areas["1"] = {{21, 100}};
  // Holding the lock here plays the part of a run in progress.
  std::unique_ptr<engine::RunLock> first = engine::RunLock::TryAcquire((install_ / "temp").string());
  ASSERT_TRUE(first);
  // Stands for a working file of that run. The one turned away must not clear "temp", or it would
  // pull the table from under its owner.
  WriteFile(install_ / "temp" / "areaTemp.dbf", "first run's table");
  EXPECT_FALSE(Run());
  ASSERT_EQ(prompts_.Messages().size(), 1u) << prompts_.Describe();
  EXPECT_EQ(prompts_.Messages()[0].text, engine::kAnotherRunMessage);
  EXPECT_EQ(ReadFile(install_ / "temp" / "areaTemp.dbf"), "first run's table");
  EXPECT_EQ(raster_.tabulations, 0);

  // Releases the lock; while it is held, the run below would be turned away as well.
  first.reset();
  fs::remove(install_ / "temp" / "areaTemp.dbf");
  prompts_.Clear();
  EXPECT_TRUE(Run()) << prompts_.Describe();
  EXPECT_TRUE(TempEmpty());
}

// A file the writer can't have made: the run stops before any layer is
// read, with a report naming the value, and writes nothing.
TEST_F(ExecuteModelTest, ValueThatDoesNotParseEndsInAReportNamingItAndWritesNothing) {
  // With areas in place the bad value is the only obstacle, so an empty output folder shows that
  // it stopped the run.
  raster_.areas["1"] = {{21, 100}};
  // Written by hand, with a POPDENSITY outside 0 to 3 and everything else in order.
  WriteFile(install_ / "temp" / "model_params.txt",
            "VIEW#\r\nLCTHEME#lc\r\nLCUNITS#Meters\r\nANALYSISTHEME#sheds\r\nANALYSISUNIT#SHED_ID\r\n"
            "POPDENSITY#7\r\nOUTTHEMENAME#result\r\nCLASS#21#Developed#40#25#10\r\n");
  engine::clsISExecuteModel model(prompts_);
  EXPECT_FALSE(model.ExecuteModel(application_, install_.string(), "model_params.txt", output_.string(), "result.shp",
                                  "result"));
  ASSERT_EQ(reports_.Reports().size(), 1u);
  EXPECT_NE(reports_.Reports()[0].find("ExecuteModel clsISExecuteModel"), std::string::npos);
  EXPECT_NE(reports_.Reports()[0].find("The parameter file's POPDENSITY value \"7\" is not 0, 1, 2 or 3."),
            std::string::npos)
      << reports_.Reports()[0];
  EXPECT_EQ(raster_.tabulations, 0);
  EXPECT_FALSE(OutputLayer());
  EXPECT_TRUE(fs::is_empty(output_));
  EXPECT_TRUE(TempEmpty());
}

TEST_F(ExecuteModelTest, MissingParameterFileEndsInAReportAndAnEmptyTemp) {
  // The model is called directly because Run would write the very file that has to be missing.
  engine::clsISExecuteModel model(prompts_);
  EXPECT_FALSE(model.ExecuteModel(application_, install_.string(), "model_params.txt", output_.string(), "result.shp",
                                  "result"));
  ASSERT_FALSE(prompts_.Messages().empty());
  EXPECT_EQ(prompts_.Messages()[0].title, "Missing: Model_Params File");
  // The user gets both: a prompt that names the missing file and one error report.
  ASSERT_EQ(reports_.Reports().size(), 1u);
  EXPECT_NE(reports_.Reports()[0].find("ExecuteModel clsISExecuteModel"), std::string::npos);
  EXPECT_TRUE(TempEmpty());
}

}  // namespace
}  // namespace quaro::test
