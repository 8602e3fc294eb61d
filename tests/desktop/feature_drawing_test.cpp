// A feature layer drawn through the view: the index finds what GDAL's own
// spatial filter finds, features smaller than two pixels are drawn without
// reading their shapes, and zoomed in only the shapes in view are read.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <algorithm>

#include <gdal.h>
#include <ogr_api.h>

#include "feature_drawing.h"
#include "feature_index.h"
#include "host/gdal/gdal_handles.h"
#include "host/gdal/gdal_layers.h"
#include "sample_files.h"
#include "support/temp_dir.h"

namespace quaro::test {
namespace {

constexpr double kX0 = 500000;
constexpr double kY0 = 4500000;
constexpr int kSide = 50;      // squares per row and column
constexpr double kSize = 10;   // metres

std::vector<Square> Lattice() {
  std::vector<Square> squares;
  for (int row = 0; row < kSide; ++row)
    for (int column = 0; column < kSide; ++column) squares.push_back({kX0 + column * kSize, kY0 + row * kSize, kSize, 1.0 * row});
  return squares;
}

// What OGR's spatial filter counts in the box.
std::int64_t OgrCount(const std::filesystem::path& shp, const host::Envelope& box) {
  GDALAllRegister();
  host::gdal::GdalDatasetPtr dataset(GDALOpenEx(shp.c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr));
  OGRLayerH layer = GDALDatasetGetLayer(dataset.get(), 0);
  OGR_L_SetSpatialFilterRect(layer, box.xmin, box.ymin, box.xmax, box.ymax);
  std::int64_t count = 0;
  OGR_L_ResetReading(layer);
  while (OGRFeatureH feature = OGR_L_GetNextFeature(layer)) {
    OGRGeometryH geometry = OGR_F_GetGeometryRef(feature);
    OGREnvelope envelope;
    OGR_G_GetEnvelope(geometry, &envelope);
    // The filter's own test is on boxes too, with touching boxes counted.
    count += envelope.MaxX >= box.xmin && envelope.MinX <= box.xmax && envelope.MaxY >= box.ymin && envelope.MinY <= box.ymax;
    OGR_F_Destroy(feature);
  }
  return count;
}

class FeatureDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shp_ = dir_ / "lattice.shp";
    WriteSquares(shp_, Lattice());
    layer_ = host::AsFeatureLayer(host::gdal::OpenLayerFromFile(shp_.string()));
    ASSERT_NE(layer_, nullptr);
  }
  QImage Draw(desktop::FeatureDrawing& drawing, const desktop::ViewTransform& view) {
    QImage image(view.ViewSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    drawing.Draw(painter, view, *layer_, desktop::kDefaultFill);
    return image;
  }

  TempDir dir_;
  std::filesystem::path shp_;
  host::FeatureLayerPtr layer_;
};

TEST_F(FeatureDrawingTest, TheIndexFindsWhatOgrsSpatialFilterFinds) {
  const desktop::FeatureIndex index(*layer_->FeatureClass());
  ASSERT_EQ(index.Size(), static_cast<std::size_t>(kSide * kSide));
  for (const host::Envelope& box : {host::Envelope{kX0 + 15, kY0 + 15, kX0 + 35, kY0 + 25},
                                    host::Envelope{kX0 - 100, kY0 - 100, kX0 + 0.5, kY0 + 0.5},
                                    host::Envelope{kX0 + 123, kY0 + 301, kX0 + 333, kY0 + 499}}) {
    std::int64_t found = 0;
    index.ForEachIn(box, [&](std::size_t) { ++found; });
    EXPECT_EQ(found, OgrCount(shp_, box)) << box.xmin << " " << box.ymin;
  }
  // Features are found by their object id (a shapefile's record number).
  const auto at = index.Find(51);
  ASSERT_TRUE(at.has_value());
  EXPECT_NEAR(index.Box(*at).xmin, kX0 + 10, 0.01);
  EXPECT_NEAR(index.Box(*at).ymin, kY0 + 10, 0.01);
  EXPECT_FALSE(index.Find(kSide * kSide).has_value());
}

TEST_F(FeatureDrawingTest, AtFullExtentNoShapeIsReadAndTheLayerStillShowsItsFill) {
  desktop::FeatureDrawing drawing(*layer_->FeatureClass());
  desktop::ViewTransform view;
  view.SetViewSize(QSize(100, 100));
  view.FitTo(layer_->Extent());  // 500 m on 100 pixels: a square is under two pixels
  layer_->SetSelection({0});
  const QImage image = Draw(drawing, view);
  EXPECT_EQ(drawing.ShapesReadByLastDraw(), 0u);
  // The middle of the layer in its see-through fill over white, without
  // outlines adding up between neighbours.
  const QColor fill = image.pixelColor(50, 50);
  const double a = desktop::kDefaultFill.alphaF();
  EXPECT_NEAR(fill.red(), a * desktop::kDefaultFill.red() + (1 - a) * 255, 2);
  EXPECT_NEAR(fill.blue(), a * desktop::kDefaultFill.blue() + (1 - a) * 255, 2);
  int same = 0;
  for (int y = 20; y < 80; ++y)
    for (int x = 20; x < 80; ++x) same += image.pixelColor(x, y) == fill ? 1 : 0;
  EXPECT_EQ(same, 60 * 60);
  // The selected square in the south-west corner.
  const QPointF corner = view.ToScreen(QPointF(kX0 + 5, kY0 + 5));
  EXPECT_EQ(image.pixelColor(corner.toPoint()), desktop::kSelectionColor);
}

TEST_F(FeatureDrawingTest, ZoomedInOnlyTheShapesInViewAreRead) {
  desktop::FeatureDrawing drawing(*layer_->FeatureClass());
  desktop::ViewTransform view;
  view.SetViewSize(QSize(200, 200));
  view.FitTo({kX0 + 200, kY0 + 200, kX0 + 240, kY0 + 240});  // four squares on a side
  const QImage image = Draw(drawing, view);
  // The view's 42 m and the margin a point keeps meet at most six squares on a side.
  EXPECT_GE(drawing.ShapesReadByLastDraw(), 16u);
  EXPECT_LE(drawing.ShapesReadByLastDraw(), 36u);
  // Shapes are drawn with their outlines: a 10 m square is 48 pixels wide
  // here, so a row of the view crosses the five lines from 200 m to 240 m.
  int fillRed = 0;
  for (int x = 0; x < 200; ++x) fillRed = std::max(fillRed, image.pixelColor(x, 105).red());
  int crossings = 0;
  bool onOutline = false;
  for (int x = 0; x < 200; ++x) {
    const bool dark = image.pixelColor(x, 105).red() < fillRed - 40;
    crossings += dark && !onOutline ? 1 : 0;
    onOutline = dark;
  }
  EXPECT_EQ(crossings, 5);
}

}  // namespace
}  // namespace quaro::test
