/*
 * Exercises the in-memory application with its document, map and layer factories, and beside it
 * the extension manager, the fake extension and the memory raster. Each test builds its own
 * objects, so nothing carries over between them. The usual path is to drive an object through its
 * calls and then read back what it recorded: requests, states, redraw counts or events.
 */
#include "host/memory/memory_application.h"

#include <gtest/gtest.h>

#include "host/memory/memory_feature_layer.h"
#include "host/memory/memory_raster.h"

namespace quaro::host {
namespace {

// Finding never loads: the lookup gives null for a registered extension until AddExtension has
// loaded it, so the order of the calls matters here.
TEST(MemoryExtensionManagerTest, FindsByProgIdWithoutCaseAndLoadsOnAdd) {
  MemoryExtensionManager manager;
  auto raster = std::make_shared<FakeExtension>("Raster");
  auto other = std::make_shared<FakeExtension>("Other");
  // With false the extension is registered but not loaded; the one below leaves the argument out
  // and is found at once.
  manager.Register(kRasterExtensionProgId, raster, false);
  manager.Register("quaro_ext.clsExtension", other);

  EXPECT_EQ(manager.FindExtension("QUARO_EXT.CLSEXTENSION"), other.get());
  EXPECT_EQ(manager.FindExtension("esricore.saextension.1"), nullptr) << "known but not loaded";
  EXPECT_EQ(manager.AddExtension("ESRICORE.SAEXTENSION.1"), raster.get());
  EXPECT_EQ(manager.FindExtension(kRasterExtensionProgId), raster.get());
  EXPECT_EQ(manager.AddExtension("nobody.Knows"), nullptr);
  EXPECT_EQ(manager.FindExtension("nobody.Knows"), nullptr);
  // Requests are kept in the caller's spelling and include the one that failed; the FindExtension
  // calls leave no entry.
  EXPECT_EQ(manager.AddRequests(), (std::vector<std::string>{"ESRICORE.SAEXTENSION.1", "nobody.Knows"}));
}

TEST(FakeExtensionTest, RecordsStatesAndCanFailStateReads) {
  FakeExtension extension("Raster", "Raster Analysis", "Grids");
  EXPECT_EQ(extension.State(), 0);
  extension.SetState(2);
  extension.SetState(1);
  EXPECT_EQ(extension.State(), 1);
  // The history keeps both values in the order they were set, while State gives the last, 1.
  EXPECT_EQ(extension.StatesSet(), (std::vector<int>{2, 1}));
  extension.FailStateReads(true);
  EXPECT_THROW(extension.State(), Error);

  MemoryApplication application;
  extension.Startup(application);
  EXPECT_EQ(extension.Application(), &application);
  extension.Shutdown();
  EXPECT_EQ(extension.Application(), nullptr);
  EXPECT_EQ(extension.StartupCount(), 1);
}

// A service that was not supplied raises, whereas RasterAnalysis answers null, so a caller must
// test that one before use.
TEST(MemoryApplicationTest, MissingServicesRaiseNamedErrors) {
  MemoryApplication application;
  try {
    application.Geoprocessor();
    FAIL() << "no geoprocessor was supplied";
  } catch (const Error& error) {
    EXPECT_NE(error.description().find("geoprocessor"), std::string::npos) << error.description();
  }
  EXPECT_THROW(application.ShapefileWorkspaceFactory(), Error);
  EXPECT_EQ(application.RasterAnalysis(), nullptr);
}

TEST(MemoryApplicationTest, DocumentCountsRedrawsAndFiresOpenDocument) {
  MemoryApplication application;
  // Overrides OpenDocument alone, so the FireNewDocument below must leave the count at 1.
  struct Opened : IDocumentEvents {
    int opened = 0;
    void OpenDocument() override { ++opened; }
  } listener;
  auto subscription = application.Document().Subscribe(listener);
  application.Document().Refresh();
  application.Document().Refresh();
  application.Document().UpdateContents();
  application.InMemoryDocument().FireOpenDocument();
  application.InMemoryDocument().FireNewDocument();
  EXPECT_EQ(application.InMemoryDocument().RefreshCount(), 2);
  EXPECT_EQ(application.InMemoryDocument().ContentsUpdateCount(), 1);
  EXPECT_EQ(listener.opened, 1);

  auto sheds = MakePolygonLayer("sheds", {});
  application.FocusMemoryMap().AddLayer(sheds);
  EXPECT_EQ(application.Document().FocusMap()->Layer(0), sheds);
}

TEST(MemoryApplicationTest, CreatedLayersWrapTheirData) {
  MemoryApplication application;
  auto featureClass = MakeFeatureClass("units", GeometryType::Polygon, {{"KEY", FieldType::Text}});
  auto layer = application.CreateFeatureLayer(featureClass);
  EXPECT_EQ(layer->FeatureClass(), featureClass);
  EXPECT_EQ(layer->Name(), "units");
  auto raster = std::make_shared<MemoryRaster>("lc", 4, 2, Envelope{0, 0, 120, 30});
  auto rasterLayer = application.CreateRasterLayer(raster);
  EXPECT_EQ(rasterLayer->Raster(), raster);
  EXPECT_EQ(rasterLayer->Name(), "lc");
}

TEST(MemoryRasterTest, CellSizeFromExtentAndBadGridsRefused) {
  MemoryRaster raster("lc", 4, 2, Envelope{0, 0, 120, 30});
  // The extent is 120 wide over 4 columns, 30 each, and 30 high over 2 rows, 15 each.
  EXPECT_DOUBLE_EQ(raster.CellSizeX(), 30);
  EXPECT_DOUBLE_EQ(raster.CellSizeY(), 15);
  EXPECT_EQ(raster.AttributeTable(), nullptr);
  EXPECT_THROW(MemoryRaster("bad", 0, 2, Envelope{0, 0, 1, 1}), Error);
  EXPECT_THROW(MemoryRaster("bad", 2, 2, Envelope{}), Error);
  MemoryRasterLayer layer(std::make_shared<MemoryRaster>(raster));
  layer.SetValid(false);
  EXPECT_EQ(layer.Raster(), nullptr);
}

SpatialReference Reference(std::string name, std::string wkt = {}) {
  SpatialReference reference;
  reference.name = std::move(name);
  reference.wkt = std::move(wkt);
  return reference;
}

TEST(MemoryApplicationTest, SpatialReferencesMatchByDefinitionWhenBothHaveOneElseByName) {
  struct Case {
    const char* what;
    SpatialReference a, b;
    bool same;
  };
  // Two definitions decide even against the names: PROJCS[A] equals PROJCS[A] under two spellings,
  // and LOCAL_CS[1] differs from LOCAL_CS[2] under one name. With a definition on one side only,
  // the names are compared.
  const Case cases[] = {
      {"both unknown", {}, {}, true},
      {"one unknown", Reference("UTM 18N"), {}, false},
      {"same name, no definitions", Reference("UTM 18N"), Reference("UTM 18N"), true},
      {"other name, no definitions", Reference("UTM 18N"), Reference("UTM 17N"), false},
      {"same definition, other wording of the name", Reference("Albers Conical Equal Area", "PROJCS[A]"),
       Reference("Albers_Conical_Equal_Area", "PROJCS[A]"), true},
      {"same name, other definitions", Reference("local", "LOCAL_CS[1]"), Reference("local", "LOCAL_CS[2]"), false},
      {"a definition on one side only: by name", Reference("UTM 18N", "PROJCS[A]"), Reference("UTM 18N"), true},
  };
  const MemoryApplication application;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(application.IsSameSpatialReference(c.a, c.b), c.same);
    // Asked both ways round, since the answer must not depend on which side holds the definition.
    EXPECT_EQ(application.IsSameSpatialReference(c.b, c.a), c.same);
  }
}

}  // namespace
}  // namespace quaro::host
