// Zone rasters from text and integer keys: attribute tables, selections,
// the written GeoTIFF against GDAL's rasterizer, and refusals.

#include <gdal.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "fake_workspaces.h"
#include "host/gdal/gdal_handles.h"
#include "host/gdal/raster/gdal_raster.h"
#include "raster_oracle.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"
#include "util/error.h"

namespace quaro::test {
namespace {

using host::FieldType;
using host::Value;

// With the defaults the grid covers x 1000 to 1080 and y 1940 to 2000 in cells of 2, so cell
// centres lie on odd coordinates. Polygon edges at odd coordinates, such as x = 1003, therefore
// run through cell centres, and those at even ones run between cells.
const TestGrid kGrid;

// Units keyed by a long text field that shares its first ten characters
// with an earlier field, so that a shapefile stores it as "WATERSHE_1".
struct TextUnits {
  host::MemoryFeatureClassPtr units =
      host::MakeFeatureClass("sheds", host::GeometryType::Polygon,
                             {{"WATERSHED_CODE", FieldType::Integer}, {"WATERSHED_NAME", FieldType::Text, 20}});
  // The first Pine and Alder overlap in x 1020 to 1030, y 1960 to 1970, which holds 5 by 5 = 25
  // cell centres. The second Pine touches neither, so it shows that two features with one key
  // become one zone.
  std::vector<std::pair<std::string, std::string>> features = {
      {"Pine", "POLYGON((1003 1943,1030 1943,1030 1970,1003 1970,1003 1943))"},
      {"Alder", "POLYGON((1020 1960,1060 1960,1060 1995,1020 1995,1020 1960))"},
      {"Pine", "POLYGON((1061 1941,1079 1941,1079 1959,1061 1959,1061 1941))"},
      {"Birch", "POLYGON((2001 2001,2005 2001,2005 2005,2001 2001))"},  // outside the grid
  };
  TextUnits() {
    // The values follow the field order above: the code is the feature's index, the name its key.
    for (std::size_t i = 0; i < features.size(); ++i)
      units->AddFeature(GeometryFromWkt(features[i].second), {Value(std::int64_t(i)), Value(features[i].first)});
  }
  // Zones are numbered in key order: Alder 1, Birch 2, Pine 3.
  std::vector<std::pair<std::string, std::uint32_t>> Shapes() const {
    // A key added to the features needs an entry here too, because ids[key] gives 0 for an unknown
    // one, and 0 means "nothing burned" in the oracle's grid.
    std::map<std::string, std::uint32_t> ids = {{"Alder", 1}, {"Birch", 2}, {"Pine", 3}};
    std::vector<std::pair<std::string, std::uint32_t>> shapes;
    // The feature order is kept because GdalBurn lets a later shape overwrite an earlier one.
    for (const auto& [key, wkt] : features) shapes.emplace_back(wkt, ids[key]);
    return shapes;
  }
  // As a raster holds them: where Pine and Alder overlap, the later (Alder).
  std::vector<std::uint32_t> Burned() const { return GdalBurn(kGrid, Shapes()); }
};

// Each zone's own cells, as GDAL burns its polygons alone.
std::map<std::uint32_t, std::int64_t> CellsOfEach(const std::vector<std::pair<std::string, std::uint32_t>>& shapes) {
  // A burned cell is 1 and any other 0, so the sum is the zone's cell count. The 25 cells shared
  // by Pine and Alder count in both sums, which together exceed the cells of the single burned
  // grid.
  std::map<std::uint32_t, std::int64_t> cells;
  for (const auto& [zone, burned] : GdalBurnEach(kGrid, shapes))
    for (std::uint8_t cell : burned) cells[zone] += cell;
  return cells;
}

// Gives each test its own directory, class raster and analysis on that raster's grid. The members
// are destroyed in reverse order of declaration, so the analysis and the class raster go before
// the workspaces and the directory they were made with.
class ZoneRasterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteClassRaster((dir_ / "lc.tif").string(), kGrid, cells_, 0.0, GDT_Byte);
    classes_ = host::gdal::OpenGdalRaster((dir_ / "lc.tif").string());
    // Two threads with windows of 4 rows by 6 columns; the 30 by 40 grid doesn't divide evenly
    // into them.
    analysis_ = host::gdal::MakeGdalRasterAnalysis(workspaces_, {2, 4, 6});
    // The grid is taken from the class raster itself, so zone cells and class cells coincide. This
    // must come before Convert, as FeaturesToRaster refuses to work without an environment.
    analysis_->SetEnvironment({classes_->Extent(), classes_->CellSizeX(), classes_->GetSpatialReference()});
  }
  // Converts units to zones under the fixed name "tmpZone", so a written raster ends up as
  // tmpZone.tif in the test's directory. The selection holds object ids.
  host::RasterPtr Convert(host::FeatureClassPtr units, const std::string& field, std::vector<std::int64_t> selection = {},
                          bool selectedOnly = false) {
    host::FeatureDescription features;
    features.featureClass = std::move(units);
    features.valueField = field;
    features.selectedOnly = selectedOnly;
    features.selection = std::move(selection);
    return analysis_->FeaturesToRaster(features, dir_.path().string(), "tmpZone", host::NoProgress());
  }

  TempDir dir_;
  std::vector<double> cells_ = PatchyClasses(kGrid);
  RecordingWorkspaces workspaces_;
  host::RasterPtr classes_;
  std::unique_ptr<host::IRasterAnalysis> analysis_;
};

// Reads the whole first band in row-major order, the layout GdalBurn returns, so the two vectors
// compare directly. The buffer has the window's size, so nothing is resampled.
std::vector<std::uint32_t> ReadCells(const std::string& path) {
  host::gdal::GdalDatasetPtr dataset(GDALOpen(path.c_str(), GA_ReadOnly));
  std::vector<std::uint32_t> cells(static_cast<std::size_t>(kGrid.columns) * kGrid.rows);
  EXPECT_EQ(GDALRasterIO(GDALGetRasterBand(dataset.get(), 1), GF_Read, 0, 0, kGrid.columns, kGrid.rows, cells.data(),
                         kGrid.columns, kGrid.rows, GDT_UInt32, 0, 0),
            CE_None);
  return cells;
}

// Returns what the gdalinfo tool prints, errors included, so that a failed expectation can show
// why. The tool must be on the PATH.
std::string RunGdalinfo(const std::string& path) {
  std::string output;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(("gdalinfo '" + path + "' 2>&1").c_str(), "r"), pclose);
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe.get())) output.append(buffer, n);
  return output;
}

TEST_F(ZoneRasterTest, TextKeysGiveAnAttributeTableUnderTheShapefileFieldName) {
  TextUnits sheds;
  auto zones = Convert(sheds.units, "WATERSHED_NAME");
  auto table = zones->AttributeTable();
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->FieldCount(), 4);
  EXPECT_EQ(table->Field(1).name, "Value");
  EXPECT_EQ(table->Field(2).name, "Count");
  EXPECT_EQ(table->Field(3).name, "WATERSHE_1");

  // Pine and Alder overlap: each counts the cells of its own.
  std::map<std::uint32_t, std::int64_t> burnedCounts = CellsOfEach(sheds.Shapes());
  const std::vector<std::string> names = {"Alder", "Birch", "Pine"};
  // Birch has a row as well, with a count of 0, although it reaches no cell.
  for (std::int64_t id = 1; id <= 3; ++id) {
    host::Row row = table->GetRow(id);
    EXPECT_EQ(std::get<std::int64_t>(row.Get(1)), id);
    EXPECT_EQ(std::get<std::int64_t>(row.Get(2)), burnedCounts[static_cast<std::uint32_t>(id)]) << id;
    EXPECT_EQ(std::get<std::string>(row.Get(3)), names[static_cast<std::size_t>(id - 1)]);
  }
}

TEST_F(ZoneRasterTest, TabulationByTheTextFieldCarriesTheTexts) {
  TextUnits sheds;
  auto zones = Convert(sheds.units, "WATERSHED_NAME");
  // The zone field goes by its name in the zone raster's table, not by the feature class's
  // "WATERSHED_NAME".
  auto table = analysis_->TabulateArea(*zones, "WATERSHE_1", *classes_, host::NoProgress());
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->Field(1).name, "WATERSHE_1");
  std::map<std::int64_t, std::string> rows;
  auto cursor = table->Search();
  for (const host::Row* row = cursor->Next(); row; row = cursor->Next())
    rows[row->Oid()] = std::get<std::string>(row->Get(1));
  // Birch lies outside the grid: no classified cell, no row.
  EXPECT_EQ(rows, (std::map<std::int64_t, std::string>{{1, "Alder"}, {3, "Pine"}}));
  EXPECT_THROW(analysis_->TabulateArea(*zones, "NO_SUCH", *classes_, host::NoProgress()), Error);
}

TEST_F(ZoneRasterTest, WrittenRasterIsATiledUInt32GeoTiffWithTheSameZones) {
  TextUnits sheds;
  auto zones = Convert(sheds.units, "WATERSHED_NAME");
  EXPECT_EQ(zones->Path(), "");  // nothing on disk until asked
  EXPECT_FALSE(std::filesystem::exists(dir_ / "tmpZone.tif"));
  analysis_->WriteRaster(*zones, host::NoProgress());
  const std::string path = (dir_ / "tmpZone.tif").string();
  EXPECT_EQ(zones->Path(), path);

  // The raster holds one zone per cell, so here the 25 shared cells are Alder's alone, unlike in
  // the attribute table's counts.
  std::vector<std::uint32_t> expected = sheds.Burned();
  for (std::uint32_t& zone : expected)
    if (zone == 0) zone = 0xFFFFFFFFu;
  EXPECT_EQ(ReadCells(path), expected);

  const std::string info = RunGdalinfo(path);
  EXPECT_NE(info.find("Type=UInt32"), std::string::npos) << info;
  EXPECT_NE(info.find("Block=256x256"), std::string::npos) << info;
  EXPECT_NE(info.find("WATERSHE_1"), std::string::npos) << info;
  EXPECT_NE(info.find("Alder"), std::string::npos) << info;

  auto reopened = host::gdal::OpenGdalRaster(path);
  EXPECT_EQ(reopened->NoDataValue(), 4294967295.0);
  EXPECT_EQ(reopened->Extent(), classes_->Extent());
  auto table = reopened->AttributeTable();
  ASSERT_NE(table, nullptr);
  // Birch's row is in the file too, though none of its cells are.
  EXPECT_EQ(table->RowCount(), 3);
  EXPECT_EQ(std::get<std::string>(table->GetRow(3).Get(table->FindField("WATERSHE_1"))), "Pine");

  // A second write would replace the file: refused, file untouched.
  const auto before = std::filesystem::last_write_time(path);
  EXPECT_THROW(analysis_->WriteRaster(*zones, host::NoProgress()), Error);
  EXPECT_EQ(std::filesystem::last_write_time(path), before);
}

TEST_F(ZoneRasterTest, OnlySelectedFeaturesMakeZones) {
  TextUnits sheds;
  // Features 1 and 2 (object ids) are Pine and Alder; the second Pine is left out.
  auto oids = sheds.units->Oids();
  // Zones are numbered among the selected keys only: without Birch, Pine moves from 3 to 2.
  auto zones = Convert(sheds.units, "WATERSHED_NAME", {oids[0], oids[1]}, true);
  auto table = zones->AttributeTable();
  ASSERT_EQ(table->RowCount(), 2);
  EXPECT_EQ(std::get<std::string>(table->GetRow(1).Get(3)), "Alder");
  EXPECT_EQ(std::get<std::string>(table->GetRow(2).Get(3)), "Pine");
  std::vector<std::pair<std::string, std::uint32_t>> shapes = {{sheds.features[0].second, 2},
                                                               {sheds.features[1].second, 1}};
  // Pine's count covers its first polygon, including the cells shared with Alder, but nothing of
  // the unselected second one.
  EXPECT_EQ(std::get<std::int64_t>(table->GetRow(2).Get(2)), CellsOfEach(shapes).at(2));
}

TEST_F(ZoneRasterTest, UnitsThatMissTheGridGiveNoTable) {
  auto units = MakeUnits({{Value(std::int64_t{4}), "POLYGON((2001 2001,2005 2001,2005 2005,2001 2001))"}},
                         FieldType::Integer);
  // The conversion itself succeeds; only the tabulation shows that there is nothing to report, by
  // a null table instead of an error.
  auto zones = Convert(units, "UNIT");
  EXPECT_EQ(analysis_->TabulateArea(*zones, "Value", *classes_, host::NoProgress()), nullptr);
}

TEST_F(ZoneRasterTest, BadInputIsRefusedWithAnError) {
  auto polygons = MakeUnits({{Value(std::int64_t{1}), "POLYGON((1003 1943,1030 1943,1030 1970,1003 1943))"}},
                            FieldType::Integer);
  auto points = host::MakeFeatureClass("wells", host::GeometryType::Point, {{"UNIT", FieldType::Integer}});
  points->AddFeature(GeometryFromWkt("POINT(1010 1950)"), {Value(std::int64_t{1})});
  auto fractional = MakeUnits({{Value(2.5), "POLYGON((1003 1943,1030 1943,1030 1970,1003 1943))"}}, FieldType::Double);

  // Each of these three differs from a good call in one respect: a field that doesn't exist,
  // points instead of polygons, and a key of 2.5.
  EXPECT_THROW(Convert(polygons, "MISSING"), Error);
  EXPECT_THROW(Convert(points, "UNIT"), Error);
  EXPECT_THROW(Convert(fractional, "UNIT"), Error);

  // Zones on another grid than the classes: their cells would not coincide.
  auto zones = Convert(polygons, "UNIT");
  auto coarse = host::gdal::MakeGdalRasterAnalysis(workspaces_);
  // Same extent and reference, but cells of 4 against the classes' 2.
  coarse->SetEnvironment({classes_->Extent(), 4.0, classes_->GetSpatialReference()});
  host::FeatureDescription features{polygons, "UNIT", false, {}, {}};
  // Stands outside the expectation, since converting on the coarser grid is allowed; the refusal
  // must come from tabulating.
  auto coarseZones = coarse->FeaturesToRaster(features, dir_.path().string(), "coarse", host::NoProgress());
  EXPECT_THROW(coarse->TabulateArea(*coarseZones, "Value", *classes_, host::NoProgress()), Error);

  // Real-valued classes are no classes.
  TestGrid grid;
  // The cells are the same whole numbers as in lc.tif, so it is the Float32 type that gets the
  // raster refused.
  WriteClassRaster((dir_ / "real.tif").string(), grid, cells_, 0.0, GDT_Float32);
  auto real = host::gdal::OpenGdalRaster((dir_ / "real.tif").string());
  EXPECT_FALSE(real->IsIntegerValued());
  EXPECT_THROW(analysis_->TabulateArea(*zones, "Value", *real, host::NoProgress()), Error);

  // No environment, no grid.
  auto unset = host::gdal::MakeGdalRasterAnalysis(workspaces_);
  EXPECT_THROW(unset->FeaturesToRaster(features, dir_.path().string(), "x", host::NoProgress()), Error);
}

TEST_F(ZoneRasterTest, CancellingStopsTheTabulationWithTheCancelError) {
  auto units = MakeUnits({{Value(std::int64_t{1}), "POLYGON((1003 1943,1070 1943,1070 1990,1003 1943))"}},
                         FieldType::Integer);
  auto zones = Convert(units, "UNIT");
  int calls = 0;
  try {
    analysis_->TabulateArea(*zones, "Value", *classes_, [&](double fraction, std::string_view) {
      ++calls;
      // Returning false cancels, so the work goes on until the reported fraction reaches 0.2.
      return fraction < 0.2;
    });
    FAIL() << "no cancellation";
  } catch (const Error& error) {
    EXPECT_EQ(error.number(), errc::kCancelled);
  }
  // At least one report came below 0.2 before the one that cancelled, so the run was stopped
  // midway and not at its first report.
  EXPECT_GE(calls, 2);
}

}  // namespace
}  // namespace quaro::test
