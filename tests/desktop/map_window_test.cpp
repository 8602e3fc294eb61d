// The window's map: layers in the table of contents, drawing, selecting,
// and documents saved and opened again.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QSet>

#include <cmath>
#include <cstdlib>

#include "desktop_host.h"
#include "support/fixtures.h"
#include "feature_drawing.h"
#include "map_canvas.h"
#include "sample_files.h"
#include "select_by_attributes_dialog.h"
#include "table_of_contents.h"

namespace quaro::test {
namespace {

// Three 100 m squares side by side, over a 30 x 10 cell raster.
constexpr double kX0 = 500000;
// The lower edge of the squares: they reach from here to 100 m further north.
constexpr double kY0 = 4500000;

// Each test gets a host and a folder of its own. SetUp only writes the files and sizes the canvas;
// the map is still empty when a test begins, and the test adds the layers it needs.
class MapWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    squares_ = host_.Dir() / "units.shp";
    raster_ = host_.Dir() / "landcover.tif";
    // The last number of each square is its pctIS. 5, 18 and 40 fall one each into the classes of
    // ThreeClasses(), and the squares get the ids 0, 1 and 2 in this order.
    WriteSquares(squares_, {{kX0, kY0, 100, 5}, {kX0 + 100, kY0, 100, 18}, {kX0 + 200, kY0, 100, 40}});
    WriteRaster(raster_, kX0, kY0 + 100, 30, 11, true, 70, 107, 159);
    // The pixel counts in the tests, such as more than 1000, rest on this size.
    window().Canvas().resize(600, 200);
  }

  desktop::MainWindow& window() { return host_.Window(); }
  host::gdal::GdalMap& map() { return host_.Application().Map(); }
  // Names from the top down. Members of a group layer are not listed, only the group itself.
  QStringList TopLevelNames() {
    QStringList names;
    auto& toc = window().Contents();
    for (int i = 0; i < toc.topLevelItemCount(); ++i) names << toc.topLevelItem(i)->text(0);
    return names;
  }
  // The topmost feature layer, looked up again at each call, so it stays right after layers move
  // or a document is opened. It doesn't look inside group layers and returns null if it finds
  // none, which the callers don't check.
  host::FeatureLayerPtr Units() {
    for (int i = 0; i < map().LayerCount(); ++i) {
      if (auto layer = host::AsFeatureLayer(map().Layer(i))) return layer;
    }
    return nullptr;
  }
  // The colour a see-through fill gives over a background.
  static QColor Over(const QColor& fill, const QColor& background) {
    // Each component is a * fill + (1 - a) * background, rounded. With an alpha of 0.5, a red of
    // 200 over a red of 70 gives 135.
    const double a = fill.alphaF();
    const auto mix = [a](int f, int b) { return static_cast<int>(std::lround(a * f + (1 - a) * b)); };
    return QColor(mix(fill.red(), background.red()), mix(fill.green(), background.green()), mix(fill.blue(), background.blue()));
  }
  // Pixels within 2 of the colour in every component (blending rounds).
  static int CountNear(const QImage& image, QColor color) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QColor pixel = image.pixelColor(x, y);
        // All three components must be close. Against the water colour 70, 107, 159 a pixel of 72,
        // 105, 159 counts, and one of 73, 107, 159 does not.
        count += std::abs(pixel.red() - color.red()) <= 2 && std::abs(pixel.green() - color.green()) <= 2 &&
                         std::abs(pixel.blue() - color.blue()) <= 2
                     ? 1
                     : 0;
      }
    }
    return count;
  }
  // For opaque colours, which are drawn without blending inside a shape. Colours mixed from two
  // layers need CountNear.
  static int CountColor(const QImage& image, QColor color) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) count += image.pixelColor(x, y).rgb() == color.rgb() ? 1 : 0;
    }
    return count;
  }

  DesktopHost host_;
  std::filesystem::path squares_;
  std::filesystem::path raster_;
};

// The numbers are upper bounds: 5 belongs to the first class, 18 to the second and 40 to the
// third. Each call builds an equal renderer, so a test can set one and compare the layer's
// renderer with another.
host::ClassBreaksRenderer ThreeClasses() {
  host::ClassBreaksRenderer renderer;
  renderer.field = "pctIS";
  renderer.breaks = {{9.99, "< 10%", {{170, 255, 0}}}, {25, "10% - 25%", {{255, 255, 190}}}, {100, "> 25%", {{255, 0, 0}}}};
  return renderer;
}

TEST_F(MapWindowTest, LayersShowInMapOrderAndMoveAndGo) {
  window().AddLayerFiles({QString::fromStdString(squares_.string()), QString::fromStdString(raster_.string())});
  // Polygons stay above the raster even though the raster came last.
  EXPECT_EQ(TopLevelNames(), (QStringList{"units", "landcover"}));
  EXPECT_EQ(map().Layer(0)->Name(), "units");

  // Moving, grouping and removing all act on the current layer, so it has to be set first.
  window().Contents().SetCurrentLayer(*map().Layer(0));
  // A positive step moves the layer down. It stays the current one, so the second call below tries
  // to move the same layer past the end, which is refused.
  EXPECT_TRUE(window().MoveCurrentLayer(1));
  EXPECT_EQ(TopLevelNames(), (QStringList{"landcover", "units"}));
  EXPECT_EQ(map().Layer(0)->Name(), "landcover");
  EXPECT_FALSE(window().MoveCurrentLayer(1)) << "the bottom layer can't go lower";

  // The group takes the place of the layer and holds it as its child, so the number of top-level
  // rows doesn't change.
  EXPECT_TRUE(window().GroupCurrentLayer());
  EXPECT_EQ(TopLevelNames(), (QStringList{"landcover", "New Group Layer"}));
  EXPECT_EQ(window().Contents().topLevelItem(1)->child(0)->text(0), "units");

  // Position 0 is the raster by now, since the squares were moved below it.
  window().Contents().SetCurrentLayer(*map().Layer(0));
  EXPECT_TRUE(window().RemoveCurrentLayer());
  EXPECT_EQ(TopLevelNames(), QStringList{"New Group Layer"});
}

TEST_F(MapWindowTest, CheckBoxAndEditedNameReachTheLayer) {
  window().AddLayerFile(QString::fromStdString(squares_.string()));
  QTreeWidgetItem* item = window().Contents().topLevelItem(0);
  // Changing the item has the effect of a click in the tree: the change has to travel from the row
  // to the layer.
  item->setCheckState(0, Qt::Unchecked);
  EXPECT_FALSE(map().Layer(0)->Visible());
  // Fetched again after each change, because the table of contents may rebuild its rows and the
  // old pointer would then be left dangling.
  item = window().Contents().topLevelItem(0);
  item->setText(0, "Watersheds");
  EXPECT_EQ(map().Layer(0)->Name(), "Watersheds");
  item = window().Contents().topLevelItem(0);
  // Blanks only count as empty, so the layer keeps the name from the step before.
  item->setText(0, "  ");
  EXPECT_EQ(map().Layer(0)->Name(), "Watersheds") << "an empty name is refused";
}

TEST_F(MapWindowTest, TheLegendAndTheMapShowTheRenderersClasses) {
  window().AddLayerFiles({QString::fromStdString(squares_.string()), QString::fromStdString(raster_.string())});
  // Drawn while the units have no renderer yet, to have the default fill to compare with.
  const QImage plain = window().Canvas().RenderImage();
  const QColor water(70, 107, 159);
  EXPECT_GT(CountColor(plain, water), 1000) << "the raster's colour table";
  const QColor defaultOverWater = Over(desktop::kDefaultFill, water);
  EXPECT_GT(CountNear(plain, defaultOverWater), 1000) << "the default fill lets the raster show through";

  Units()->SetRenderer(ThreeClasses());
  // The renderer was set on the layer directly, so the map has to tell its listeners before the
  // legend is read.
  map().NotifyContentsChanged();
  // Taken only after the notification, which may have replaced the rows.
  QTreeWidgetItem* layerItem = window().Contents().topLevelItem(0);
  QStringList legend;
  for (int i = 0; i < layerItem->childCount(); ++i) legend << layerItem->child(i)->text(0);
  EXPECT_EQ(legend, (QStringList{"pctIS", "< 10%", "10% - 25%", "> 25%"}));

  const QImage classed = window().Canvas().RenderImage();
  // Each of the three units falls in a class, so nothing may be left in the default fill.
  EXPECT_EQ(CountNear(classed, defaultOverWater), 0);
  const int low = CountColor(classed, QColor(170, 255, 0));
  const int medium = CountColor(classed, QColor(255, 255, 190));
  const int high = CountColor(classed, QColor(255, 0, 0));
  // Makes sure that there is something to compare: with a count of 0 the two checks below would
  // also pass for a map without any class colour.
  EXPECT_GT(low, 1000);
  // The three squares are the same size.
  EXPECT_NEAR(medium, low, low / 10);
  EXPECT_NEAR(high, low, low / 10);
}

TEST_F(MapWindowTest, AUnitWithoutAValueIsDrawnInTheNoDataGreyThatTheLegendLists) {
  // The middle square has no pctIS, as a result unit outside the grid.
  const auto withNull = host_.Dir() / "result.shp";
  // std::nullopt leaves the value of the middle square null, which is not the same as 0: a 0 would
  // fall into the first class.
  WriteSquares(withNull, {{kX0, kY0, 100, 5}, {kX0 + 100, kY0, 100, std::nullopt}, {kX0 + 200, kY0, 100, 40}});
  window().AddLayerFile(QString::fromStdString(withNull.string()));
  Units()->SetRenderer(ThreeClasses());
  map().NotifyContentsChanged();

  QTreeWidgetItem* layerItem = window().Contents().topLevelItem(0);
  QStringList legend;
  for (int i = 0; i < layerItem->childCount(); ++i) legend << layerItem->child(i)->text(0);
  // The fifth row is there because a unit has no value. With the same renderer and all values
  // present the legend ends with the last class.
  EXPECT_EQ(legend, (QStringList{"pctIS", "< 10%", "10% - 25%", "> 25%", "No data"}));
  // The patch is 14 by 14 pixels and the one at 7, 7 lies in its middle, away from any border
  // line.
  const QImage patch = layerItem->child(4)->icon(0).pixmap(14, 14).toImage();
  EXPECT_EQ(patch.pixelColor(7, 7).rgb(), QColor(200, 200, 200).rgb());

  const QImage drawn = window().Canvas().RenderImage();
  const int low = CountColor(drawn, QColor(170, 255, 0));
  ASSERT_GT(low, 1000);
  EXPECT_NEAR(CountColor(drawn, QColor(200, 200, 200)), low, low / 10) << "the unit without a value, opaque grey";
  // No raster is loaded in this test, so the default fill would lie over the white background.
  EXPECT_EQ(CountNear(drawn, Over(desktop::kDefaultFill, Qt::white)), 0) << "no default fill that the legend lacks";
}

TEST_F(MapWindowTest, ARefreshAfterTheFieldsChangeDrawsTheNewValues) {
  // As an extension does with a layer it adds: draw it, fill its fields,
  // give it a renderer, refresh.
  auto featureClass = host::gdal::OpenFeatureClass(squares_.string(), "", true);
  // The test keeps featureClass itself, so that it can change the rows behind the layer while the
  // layer is in the map.
  map().AddLayer(host_.Application().CreateFeatureLayer(featureClass));
  Units()->SetRenderer(ThreeClasses());
  // The first drawing matters: whatever the canvas may keep from it holds the old values, and the
  // refresh has to get rid of that.
  const QImage before = window().Canvas().RenderImage();
  const int low = CountColor(before, QColor(170, 255, 0));
  ASSERT_GT(low, 1000);

  const int field = featureClass->FindField("pctIS");
  auto cursor = featureClass->Update();
  while (const host::Row* row = cursor->Next()) {
    // Next() hands out a const row, so a copy is changed and given back to the cursor.
    host::Row changed = *row;
    changed.Set(field, 40.0);
    cursor->UpdateRow(changed);
  }
  // The cursor is released before the refresh, so no update is still open when the map reads the
  // rows again.
  cursor.reset();
  host_.Application().Document().Refresh();
  const QImage after = window().Canvas().RenderImage();
  EXPECT_EQ(CountColor(after, QColor(170, 255, 0)), 0);
  // All three squares now hold 40 and fall in the last class, so its colour covers three times the
  // area that one square had before.
  EXPECT_NEAR(CountColor(after, QColor(255, 0, 0)), 3 * low, low / 5);
}

TEST_F(MapWindowTest, ABoxSelectsTheFeaturesItTouchesAndTheCountShows) {
  window().AddLayerFile(QString::fromStdString(squares_.string()));
  // The selection by box is made with this layer as the current one.
  window().Contents().SetCurrentLayer(*map().Layer(0));
  // Across the first two squares only.
  window().SelectInBox({kX0 + 50, kY0 + 40, kX0 + 150, kY0 + 60}, Qt::NoModifier);
  EXPECT_EQ(Units()->SelectionCount(), 2);
  // The count stands in a column of its own in the table of contents, as text.
  EXPECT_EQ(window().Contents().topLevelItem(0)->text(desktop::TableOfContents::kSelectedColumn), "2");
  EXPECT_GT(CountColor(window().Canvas().RenderImage(), desktop::kSelectionColor), 100);

  // Shift adds to the selection: the box lies in the third square, and 2 + 1 makes 3.
  window().SelectInBox({kX0 + 250, kY0 + 40, kX0 + 260, kY0 + 60}, Qt::ShiftModifier);
  EXPECT_EQ(Units()->SelectionCount(), 3);
  // With Control the box takes away a feature that is already selected. It lies in the first
  // square, so 3 - 1 leaves 2.
  window().SelectInBox({kX0 + 10, kY0 + 10, kX0 + 20, kY0 + 20}, Qt::ControlModifier);
  EXPECT_EQ(Units()->SelectedOids().size(), 2u);

  window().ClearSelection();
  EXPECT_EQ(Units()->SelectionCount(), 0);
  // With nothing selected the column is empty and doesn't show a 0.
  EXPECT_EQ(window().Contents().topLevelItem(0)->text(desktop::TableOfContents::kSelectedColumn), "");
}

TEST_F(MapWindowTest, SelectByAttributesSelectsWithTheTypedCondition) {
  window().AddLayerFile(QString::fromStdString(squares_.string()));
  desktop::SelectByAttributesDialog dialog(*Units());
  dialog.FieldBox()->setCurrentText("pctIS");
  dialog.OperatorBox()->setCurrentText(">=");
  dialog.ValueEdit()->setText("18");
  ASSERT_TRUE(dialog.Apply());
  // The condition pctIS >= 18 includes its bound, so the square with exactly 18 is selected along
  // with the one with 40.
  EXPECT_EQ(Units()->SelectedOids(), (std::vector<std::int64_t>{1, 2}));

  // A value that is no number changes nothing.
  dialog.ValueEdit()->setText("18 OR 1=1");
  dialog.MethodBox()->setCurrentIndex(0);
  EXPECT_FALSE(dialog.Apply());
  // The two squares selected before stay selected: a refused value doesn't clear the selection.
  EXPECT_EQ(Units()->SelectionCount(), 2);
  // The dialog has to say why it did nothing, so its message must not be empty.
  EXPECT_FALSE(dialog.findChild<QLabel*>("lblMessage")->text().isEmpty());

  dialog.FieldBox()->setCurrentText("NAME");
  dialog.OperatorBox()->setCurrentText("=");
  // U0 is the name of the first square and is typed without quotes. Added to the squares 1 and 2
  // it makes three.
  dialog.ValueEdit()->setText("U0");
  dialog.MethodBox()->setCurrentIndex(1);  // add to the selection
  ASSERT_TRUE(dialog.Apply());
  EXPECT_EQ(Units()->SelectionCount(), 3);
}

TEST_F(MapWindowTest, MapUnitsShowAndAnotherCoordinateSystemIsReported) {
  window().AddLayerFile(QString::fromStdString(squares_.string()));
  EXPECT_EQ(window().findChild<QLabel*>("lblMapUnits")->text(), "Meters");
  const auto degrees = host_.Dir() / "degrees.shp";
  // A square of 0.01 degrees in EPSG:4326, whose coordinates are degrees, while the map is in
  // metres from the first layer.
  WriteSquares(degrees, {{-77, 38, 0.01, 1}}, 4326);
  window().AddLayerFile(QString::fromStdString(degrees.string()));
  // The second layer is added all the same: the difference is reported in the status bar and not
  // refused.
  EXPECT_EQ(map().LayerCount(), 2);
  EXPECT_TRUE(window().statusBar()->currentMessage().contains("not projected")) << window().statusBar()->currentMessage().toStdString();
}

// Counts how often the document announces that it was opened, so a test can tell one call from
// none or from several.
struct OpenListener : host::IDocumentEvents {
  int opened = 0;
  void OpenDocument() override { ++opened; }
};

TEST_F(MapWindowTest, ASavedDocumentOpensWithItsLayersAsTheyWere) {
  window().AddLayerFiles({QString::fromStdString(squares_.string()), QString::fromStdString(raster_.string())});
  // Name, renderer, selection and visibility are all changed from what a newly added layer has, so
  // a property that isn't saved comes back different and fails a check below.
  auto units = Units();
  units->SetName("Watersheds");
  units->SetRenderer(ThreeClasses());
  units->SetSelection({0, 2});
  map().Layer(1)->SetVisible(false);
  const QString path = QString::fromStdString((host_.Dir() / "map.json").string());
  ASSERT_TRUE(window().SaveDocumentAs(path));

  // Empties the map first, so that the layers found afterwards can come only from the file.
  window().NewDocument();
  EXPECT_EQ(map().LayerCount(), 0);
  OpenListener listener;
  // Subscribed after NewDocument, so only the opening is counted. The returned subscription is
  // kept in a variable for the rest of the test, and as the listener is declared before it, the
  // listener is destroyed after it.
  auto subscription = host_.Application().Document().Subscribe(listener);
  ASSERT_TRUE(window().OpenDocument(path));
  EXPECT_EQ(listener.opened, 1);
  // Two layers exactly: this also guards the calls to Layer(0) and Layer(1) that follow.
  ASSERT_EQ(map().LayerCount(), 2);
  EXPECT_EQ(map().Layer(0)->Name(), "Watersheds");
  EXPECT_TRUE(map().Layer(0)->Visible());
  EXPECT_EQ(map().Layer(1)->Name(), "landcover");
  EXPECT_FALSE(map().Layer(1)->Visible());
  // Units() looks the layer up again, because the variable units still refers to the layer from
  // before the document was cleared.
  EXPECT_EQ(Units()->Renderer(), ThreeClasses());
  // The selection comes back by feature id, with the middle square still left out.
  EXPECT_EQ(Units()->SelectedOids(), (std::vector<std::int64_t>{0, 2}));
}

TEST_F(MapWindowTest, AFileThatIsNoDocumentChangesNothing) {
  window().AddLayerFile(QString::fromStdString(squares_.string()));
  const auto notADocument = host_.Dir() / "map.json";
  // This is valid JSON, so reading it succeeds and the refusal must come from its content.
  WriteFile(notADocument, R"({"something": "else"})");
  OpenListener listener;
  auto subscription = host_.Application().Document().Subscribe(listener);
  EXPECT_FALSE(window().OpenDocument(QString::fromStdString(notADocument.string())));
  // The map from before is still there: the file has to be refused before anything is cleared, and
  // the listener must not hear of an opening.
  EXPECT_EQ(map().LayerCount(), 1);
  EXPECT_EQ(listener.opened, 0);
}

}  // namespace
}  // namespace quaro::test
