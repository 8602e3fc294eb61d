#include <gtest/gtest.h>

#include "raster_drawing.h"
#include "sample_files.h"
#include "support/temp_dir.h"
#include "view_transform.h"

namespace quaro::test {
namespace {

constexpr double kX0 = 500000;
constexpr double kY0 = 4500000;
constexpr int kCells = 1000;  // 10 km of 10 m cells

TEST(RasterDrawing, ReadsNoMoreCellsThanTheViewHasPixels) {
  TempDir dir;
  WriteRaster(dir / "big.tif", kX0, kY0, kCells, 7, true, 10, 20, 30);
  const desktop::RasterDrawing drawing((dir / "big.tif").string());

  desktop::ViewTransform view;
  view.SetViewSize(QSize(200, 100));
  view.FitTo({kX0, kY0 - kCells * 10, kX0 + kCells * 10, kY0});
  const auto whole = drawing.Render(view);
  ASSERT_FALSE(whole.image.isNull());
  EXPECT_LE(whole.image.width(), 101);  // the raster fits the view's height
  EXPECT_LE(whole.image.height(), 101);
  EXPECT_EQ(whole.image.pixel(whole.image.width() / 2, whole.image.height() / 2), qRgba(10, 20, 30, 255));

  // Zoomed in on a 20 x 10 cell corner: only those cells are read.
  view.FitTo({kX0, kY0 - 100, kX0 + 200, kY0});
  const auto corner = drawing.Render(view);
  EXPECT_LE(corner.image.width(), 24);
  EXPECT_LE(corner.image.height(), 14);
  EXPECT_GE(corner.target.width(), 190) << "the few cells still fill the view";

  // Out of view: nothing is read.
  view.FitTo({kX0 - 5000, kY0 + 1000, kX0 - 4000, kY0 + 2000});
  EXPECT_TRUE(drawing.Render(view).image.isNull());
}

TEST(RasterDrawing, AConstantGridWithoutAColourTableDrawsMidGrey) {
  TempDir dir;
  WriteRaster(dir / "flat.tif", kX0, kY0, 10, 50, false);
  const desktop::RasterDrawing drawing((dir / "flat.tif").string());
  desktop::ViewTransform view;
  view.SetViewSize(QSize(100, 100));
  view.FitTo({kX0, kY0 - 100, kX0 + 100, kY0});
  const auto tile = drawing.Render(view);
  ASSERT_FALSE(tile.image.isNull());
  EXPECT_EQ(tile.image.pixel(5, 5), qRgb(128, 128, 128));
  EXPECT_FALSE(drawing.HasColorTable());
}

TEST(ViewTransform, ZoomKeepsThePointUnderTheCursorAndFitShowsTheWholeExtent) {
  desktop::ViewTransform view;
  view.SetViewSize(QSize(400, 200));
  const host::Envelope extent{0, 0, 1000, 1000};
  view.FitTo(extent);
  const host::Envelope visible = view.VisibleExtent();
  EXPECT_LE(visible.xmin, 0);
  EXPECT_GE(visible.xmax, 1000);
  EXPECT_LE(visible.ymin, 0);
  EXPECT_GE(visible.ymax, 1000);

  const QPointF cursor(300, 50);
  const QPointF before = view.ToMap(cursor);
  view.ZoomAt(cursor, 2.5);
  const QPointF after = view.ToMap(cursor);
  EXPECT_NEAR(after.x(), before.x(), 1e-9);
  EXPECT_NEAR(after.y(), before.y(), 1e-9);
  EXPECT_NEAR(view.ToScreen(after).x(), cursor.x(), 1e-9);
  // Screen y grows downwards, map y upwards.
  EXPECT_GT(view.ToMap(QPointF(0, 0)).y(), view.ToMap(QPointF(0, 200)).y());

  const QPointF mapped = view.MapToScreen().map(QPointF(123, 456));
  EXPECT_NEAR(mapped.x(), view.ToScreen(QPointF(123, 456)).x(), 1e-9);
  EXPECT_NEAR(mapped.y(), view.ToScreen(QPointF(123, 456)).y(), 1e-9);
}

}  // namespace
}  // namespace quaro::test
