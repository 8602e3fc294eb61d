// What the window draws from a land-cover grid without a colour table and
// from a layer file.

#include <gtest/gtest.h>

#include <QImage>
#include <QStringList>

#include <cmath>
#include <limits>

#include "desktop_host.h"
#include "host/gdal/layer_file.h"
#include "map_canvas.h"
#include "nlcd_colors.h"
#include "raster_drawing.h"
#include "sample_files.h"
#include "support/fixtures.h"
#include "table_of_contents.h"

namespace quaro::test {
namespace {

constexpr double kX0 = 500000;
constexpr double kY0 = 4500000;

// Counts exact matches only, so pixels blended at an edge are left out.
int CountColor(const QImage& image, QColor color) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) count += image.pixelColor(x, y).rgb() == color.rgb() ? 1 : 0;
  }
  return count;
}

TEST(NlcdColors, OnlyGridsOfClassCodesAndNoDataCount) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::vector<double> values;
    std::optional<double> noData;
    bool nlcd;
  };
  // Two conditions have to hold together: each value is a class code, the no-data value or NaN,
  // and at least one of them is a class code. Fractions are not cut down to a code, so 23.5 does
  // not pass as 23.
  const std::vector<Case> cases{
      {{11, 12, 21, 22, 23, 24, 31, 41, 42, 43, 52, 71, 81, 82, 90, 95}, std::nullopt, true},
      {{11, 255, 82}, 255.0, true},
      {{11, nan, 95}, std::nullopt, true},
      {{11, 13, 82}, std::nullopt, false},   // 13 is no class
      {{11, 255, 82}, std::nullopt, false},  // 255 without being no-data
      {{23.5}, std::nullopt, false},
      {{0, 0}, 0.0, false},                  // no data only
      {{}, std::nullopt, false},
  };
  for (const Case& item : cases) {
    EXPECT_EQ(desktop::HoldsNlcdCodes(item.values, item.noData), item.nlcd) << item.values.size();
  }
}

class LayerSourcesTest : public ::testing::Test {
 protected:
  // The pixel counts below depend on the canvas size, so it is fixed before a layer is added. The
  // window itself need not be shown, because RenderImage draws into an image.
  void SetUp() override { host_.Window().Canvas().resize(300, 200); }
  QString Path(const char* name) const { return QString::fromStdString((host_.Dir() / name).string()); }
  DesktopHost host_;
};

TEST_F(LayerSourcesTest, AGridOfNlcdCodesDrawsInTheLegendsColours) {
  // Six cells, one of them no data.
  WriteCells(host_.Dir() / "nlcd.tif", kX0, kY0, 3, {11, 23, 82, 95, 255, 42}, 255.0);
  // Asked of the drawing itself first, so a grid that isn't recognised is told apart from one that
  // is painted wrongly.
  ASSERT_TRUE(desktop::RasterDrawing((host_.Dir() / "nlcd.tif").string()).UsesNlcdColors());
  ASSERT_TRUE(host_.Window().AddLayerFile(Path("nlcd.tif")));
  const QImage image = host_.Window().Canvas().RenderImage();
  // The water cell is the measure for the rest: the cells are of one size, so each other class
  // must cover the same number of pixels to within a tenth.
  const int water = CountColor(image, QColor(70, 107, 159));
  EXPECT_GT(water, 100);
  // The colours of 23, 82, 95 and 42, in the order in which the cells hold them.
  for (const QColor color : {QColor(235, 0, 0), QColor(171, 108, 40), QColor(108, 159, 184), QColor(28, 95, 44)}) {
    EXPECT_NEAR(CountColor(image, color), water, water / 10) << color.name().toStdString();
  }
  // Its legend lists the classes the grid holds, in code order.
  QTreeWidgetItem* item = host_.Window().Contents().topLevelItem(0);
  // Six cells give five rows, because the no-data value 255 gets none.
  QStringList legend;
  for (int i = 0; i < item->childCount(); ++i) legend << item->child(i)->text(0);
  EXPECT_EQ(legend, (QStringList{"11 Open Water", "23 Developed Medium Intensity", "42 Evergreen Forest",
                                 "82 Cultivated Crops", "95 Emergent Herbaceous Wetlands"}));
}

TEST_F(LayerSourcesTest, AGridWithAnotherValueStaysGrey) {
  // The same kind of grid with 13 among its values. One value that is no class turns the colours
  // off for the whole grid, so even the cell with 11 is not drawn as water, and the legend stays
  // empty.
  WriteCells(host_.Dir() / "other.tif", kX0, kY0, 3, {11, 23, 13, 95, 82, 42}, std::nullopt);
  const desktop::RasterDrawing drawing((host_.Dir() / "other.tif").string());
  EXPECT_FALSE(drawing.UsesNlcdColors());
  ASSERT_TRUE(host_.Window().AddLayerFile(Path("other.tif")));
  EXPECT_EQ(CountColor(host_.Window().Canvas().RenderImage(), QColor(70, 107, 159)), 0);
  EXPECT_EQ(host_.Window().Contents().topLevelItem(0)->childCount(), 0);
}

TEST_F(LayerSourcesTest, ALayerFileOpensItsDataWithItsRendererFromAddDataAndTheCommandLine) {
  WriteSquares(host_.Dir() / "units.shp", {{kX0, kY0, 100, 5}, {kX0 + 100, kY0, 100, 40}});
  host::ClassBreaksRenderer renderer;
  renderer.field = "pctIS";
  // Each break is the upper bound of its class. The share 5 falls in the first class and 40 in the
  // third, while no unit falls in the second.
  renderer.breaks = {{9.99, "< 10%", {{170, 255, 0}}}, {25, "10% - 25%", {{255, 255, 190}}}, {100, "> 25%", {{255, 0, 0}}}};
  WriteFile(host_.Dir() / "units.lyr",
            host::gdal::LayerFileJson("Units by share", {(host_.Dir() / "units.shp").string(), ""}, renderer));

  auto& window = host_.Window();
  window.AddLayerFiles({Path("units.lyr")});
  auto& map = host_.Application().Map();
  ASSERT_EQ(map.LayerCount(), 1);
  const auto layer = host::AsFeatureLayer(map.Layer(0));
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->Name(), "Units by share");
  EXPECT_EQ(layer->Renderer(), renderer);
  QTreeWidgetItem* item = window.Contents().topLevelItem(0);
  // The field name as a heading and one row for each class, which makes four. The class without
  // units is listed too, and child 3 is the last class.
  ASSERT_EQ(item->childCount(), 4);
  EXPECT_EQ(item->child(3)->text(0), "> 25%");
  const QImage image = window.Canvas().RenderImage();
  // Only the colours of the two classes in use can be looked for in the image.
  EXPECT_GT(CountColor(image, QColor(170, 255, 0)), 100);
  EXPECT_GT(CountColor(image, QColor(255, 0, 0)), 100);

  // A broken layer file adds nothing.
  WriteFile(host_.Dir() / "broken.lyr", "{\"name\": \"broken\"}");
  // The text is valid JSON but names no data to open. The call reports failure and the layer added
  // before stays alone in the map.
  EXPECT_FALSE(window.AddLayerFile(Path("broken.lyr")));
  EXPECT_EQ(map.LayerCount(), 1);
}

}  // namespace
}  // namespace quaro::test
