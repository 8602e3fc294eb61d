// Feature layers, raster and group layers, the map and its events.

#include <gtest/gtest.h>

#include <filesystem>

#include <gdal.h>
#include <ogr_srs_api.h>

#include "host/gdal/gdal_host.h"
#include "ogr_fixture.h"
#include "support/temp_dir.h"
#include "util/error.h"

namespace quaro::host::gdal {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// The fixture opens a small shapefile as a layer, and the tests rely on its numbers: object ids
// count from 0 along the row, so square i has id i, spans x from i to i + 1 and has the value 10 *
// i. The tests select and edit through the layer, then look at its ids, at the file on disk or at
// the events of a map holding it.
class LayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A row of unit squares 0..4 along x, keyed "k0".."k4", value 10 * i.
    std::vector<test::OgrFeatureSpec> features;
    // Square 3 is keyed "it's" in place of "k3", so that a filter on its key has to deal with a
    // quote.
    for (int i = 0; i < 5; ++i) {
      std::string x0 = std::to_string(i), x1 = std::to_string(i + 1);
      features.push_back({"POLYGON((" + x0 + " 0," + x1 + " 0," + x1 + " 1," + x0 + " 1," + x0 + " 0))",
                          {std::string(i == 3 ? "it's" : "k" + x0), std::int64_t{10 * i}}});
    }
    // EPSG 2263 is a state plane system in US feet, which the map test needs for its units.
    test::WriteOgrLayer(dir / "row.shp", "ESRI Shapefile", "row", wkbPolygon, 2263, {{"KEY", OFTString, 10}, {"VAL", OFTInteger}},
                        features);
    layer = AsFeatureLayer(OpenLayerFromFile((dir / "row.shp").string()));
    ASSERT_NE(layer, nullptr);
  }
  TempDir dir;
  FeatureLayerPtr layer;
};

// Each step builds on the selection before it. The line from x 0.5 to 1.5 adds squares 0 and 1 to
// square 3. Taking away values of 10 and more then drops 1 and 3, with 10 and 30, and leaves 0.
TEST_F(LayerTest, SelectionsByValueAndGeometryCombine) {
  EXPECT_EQ(layer->Name(), "row");
  layer->Select(QueryFilter::Where("KEY", CompareOp::Equal, std::string("it's")), SelectionMethod::New);
  EXPECT_EQ(layer->SelectedOids(), (std::vector<std::int64_t>{3}));
  layer->Select(QueryFilter::Intersecting(test::GeometryFromWkt("LINESTRING(0.5 0.5,1.5 0.5)")), SelectionMethod::Add);
  EXPECT_EQ(layer->SelectedOids(), (std::vector<std::int64_t>{0, 1, 3}));
  layer->Select(QueryFilter::Where("VAL", CompareOp::GreaterOrEqual, std::int64_t{10}), SelectionMethod::Subtract);
  EXPECT_EQ(layer->SelectedOids(), (std::vector<std::int64_t>{0}));
  // A point on the corner shared by squares 1 and 2 touches both.
  layer->Select(QueryFilter::Intersecting(test::GeometryFromWkt("POINT(2 1)")), SelectionMethod::New);
  EXPECT_EQ(layer->SelectedOids(), (std::vector<std::int64_t>{1, 2}));
  // The value must be compared as text. Put between quotes unchanged it would read KEY = '' OR
  // ''='', which is true for every square, and the count would be 5.
  layer->Select(QueryFilter::Where("KEY", CompareOp::Equal, std::string("' OR ''='")), SelectionMethod::New);
  EXPECT_EQ(layer->SelectionCount(), 0);
}

TEST_F(LayerTest, SelectionCursorsReadAndWriteOnlySelectedFeatures) {
  layer->SetSelection({4, 1});
  std::vector<std::int64_t> read;
  // The filter narrows the selection: square 4 has the value 40, which is not below 40, so only 1
  // is read.
  auto cursor = layer->SearchSelection(QueryFilter::Where("VAL", CompareOp::Less, std::int64_t{40}));
  while (const Row* row = cursor->Next()) read.push_back(row->Oid());
  EXPECT_EQ(read, (std::vector<std::int64_t>{1}));
  {
    // The block ends the cursor's life before the file is read again below.
    auto update = layer->UpdateSelection();
    while (const Row* row = update->Next()) {
      // The cursor hands out a row that can't be changed, so the edit is made on a copy and passed
      // back.
      Row changed = *row;
      // VAL is at index 3 in a Row, but at index 1 in the rows that ReadOgrLayer returns below.
      changed.Set(3, std::int64_t{-1});
      update->UpdateRow(changed);
    }
  }
  auto content = test::ReadOgrLayer(dir / "row.shp");
  std::vector<std::string> values;
  for (const auto& row : content.rows) values.push_back(row[1]);
  EXPECT_EQ(values, (std::vector<std::string>{"0", "-1", "20", "30", "-1"}));
}

TEST_F(LayerTest, LayerWhoseFileWasDeletedIsInvalid) {
  ASSERT_TRUE(layer->Valid());
  // The files are removed while the layer exists, so the checks below need it to look at the disk
  // again and not rely on having opened once.
  for (const char* extension : {".shp", ".shx", ".dbf", ".prj"}) fs::remove(dir / (std::string("row") + extension));
  EXPECT_FALSE(layer->Valid());
  EXPECT_EQ(layer->FeatureClass(), nullptr);
  EXPECT_TRUE(layer->Extent().IsEmpty());
  EXPECT_THROW(layer->Select(QueryFilter{}, SelectionMethod::New), Error);
  // The source can still be told, so a user can be shown which file is gone.
  EXPECT_EQ(DataSourceOf(*layer).path, (dir / "row.shp").string());
}

TEST_F(LayerTest, AliasesArePerLayer) {
  EXPECT_EQ(layer->FieldAlias("KEY"), "KEY");
  layer->SetFieldAlias("KEY", "Watershed");
  EXPECT_EQ(layer->FieldAlias("KEY"), "Watershed");
  // A second layer on the same feature class: an alias kept on the class would show up here.
  GdalFeatureLayer other(layer->FeatureClass());
  EXPECT_EQ(other.FieldAlias("KEY"), "KEY");
}

// Writes every event into one list of texts, so a single comparison checks what was heard and in
// which order.
struct Recorder : IActiveViewEvents {
  void ItemAdded(ILayer& layer) override { log.push_back("added " + layer.Name()); }
  void ItemDeleted(ILayer& layer) override { log.push_back("deleted " + layer.Name()); }
  void ItemReordered(ILayer& layer, int to) override { log.push_back("moved " + layer.Name() + " " + std::to_string(to)); }
  void SelectionChanged() override { log.push_back("selection"); }
  std::vector<std::string> log;
};

TEST_F(LayerTest, MapPutsNewLayersOnTopAndTellsListeners) {
  GdalMap map;
  Recorder recorder;
  // Declared after the recorder, so it is destroyed first and the map never holds a listener that
  // is gone.
  Subscription subscription = map.Subscribe(recorder);
  EXPECT_EQ(map.Units(), MapUnits::Unknown);
  auto group = std::make_shared<GdalGroupLayer>("group");
  map.AddLayer(layer);
  map.AddLayer(group);
  EXPECT_EQ(map.Layer(0)->Name(), "group");
  EXPECT_EQ(map.Units(), MapUnits::Feet);  // the state plane system of the first layer that has one
  layer->SetSelection({2});
  map.MoveLayer(*layer, 0);
  // The group, added last, was on top; the move puts the layer back at index 0.
  EXPECT_EQ(map.Layer(0), layer);
  map.DeleteLayer(*layer);
  layer->SetSelection({3});  // no longer in the map: not heard
  // One layer is left, so 0 is the only valid index.
  EXPECT_THROW(map.Layer(1), Error);
  subscription.Reset();
  // The subscription has ended, so this leaves no entry, and the log below stops at "deleted row".
  map.AddLayer(layer);
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"added row", "added group", "selection", "moved row 0", "deleted row"}));
}

TEST_F(LayerTest, FilesOpenAsTheRightKindOfLayer) {
  test::WriteOgrLayer(dir / "base.gpkg", "GPKG", "first", wkbPolygon, 4326, {}, {});
  test::WriteOgrLayer(dir / "base.gpkg", "GPKG", "parcels", wkbPolygon, 4326, {{"owner"}}, {});
  // A layer inside a file can be named after a colon or in a second argument. The wanted one is
  // not the first in the file, so falling back to the first would be noticed.
  auto parcels = OpenLayerFromFile((dir / "base.gpkg").string() + ":parcels");
  EXPECT_EQ(parcels->Kind(), LayerKind::Feature);
  EXPECT_EQ(parcels->Name(), "parcels");
  EXPECT_EQ(DataSourceOf(*parcels).layerName, "parcels");
  EXPECT_EQ(OpenLayerFromFile((dir / "base.gpkg").string(), "parcels")->Name(), "parcels");

  // Drivers have to be registered before one can be looked up by name.
  GDALAllRegister();
  GDALDatasetH tiff = GDALCreate(GDALGetDriverByName("GTiff"), (dir / "lc.tif").c_str(), 3, 2, 1, GDT_Byte, nullptr);
  // Left edge, cell width, 0, top edge, 0 and cell height, negative because rows run downward. The
  // 3 by 2 cells cover x 500000 to 500090 and y 3999940 to 4000000.
  double transform[6] = {500000, 30, 0, 4000000, 0, -30};
  GDALSetGeoTransform(tiff, transform);
  OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
  OSRImportFromEPSG(srs, 26918);
  GDALSetSpatialRef(tiff, srs);
  // The dataset keeps its own copy of the system, so this one can be released.
  OSRRelease(srs);
  // Closing writes the file out, so it has to come before the file is opened as a layer.
  GDALClose(tiff);
  auto raster = OpenLayerFromFile((dir / "lc.tif").string());
  ASSERT_EQ(raster->Kind(), LayerKind::Raster);
  EXPECT_TRUE(raster->Valid());
  GdalMap map;
  map.AddLayer(raster);
  EXPECT_EQ(map.Units(), MapUnits::Meters);
  EXPECT_THROW(OpenLayerFromFile((dir / "none.shp").string()), Error);
}

}  // namespace
}  // namespace quaro::host::gdal
