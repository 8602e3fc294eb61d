/*
 * Tests how rasters are turned into images for a view, and the view's own mapping between map and
 * screen. The raster tests write a small GeoTIFF into a temporary folder, fit a view to a chosen
 * box and inspect what Render returns: an image with its own pixel size and a target giving its
 * place on the screen. The view tests need no file and check the mapping in both directions.
 */
#include <gdal.h>
#include <gtest/gtest.h>

#include "host/gdal/gdal_handles.h"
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
  // The raster is 10000 m on a side and the view 100 pixels high, so a pixel covers at least 100 m
  // and the image needs at most 100 pixels a side. The extra one allows for rounding.
  EXPECT_LE(whole.image.width(), 101);  // the raster fits the view's height
  EXPECT_LE(whole.image.height(), 101);
  EXPECT_EQ(whole.image.pixel(whole.image.width() / 2, whole.image.height() / 2), qRgba(10, 20, 30, 255));

  // Zoomed in on a 20 x 10 cell corner: only those cells are read.
  view.FitTo({kX0, kY0 - 100, kX0 + 200, kY0});
  const auto corner = drawing.Render(view);
  // The box is 20 by 10 cells; the limits leave four spare each way for a margin and for cells cut
  // by the view's edge.
  EXPECT_LE(corner.image.width(), 24);
  EXPECT_LE(corner.image.height(), 14);
  // The image is counted in cells but the target in screen pixels: 20 cells across 200 pixels are
  // drawn about ten pixels wide each.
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
  // A single value has no spread between lowest and highest to stretch into greys, so the expected
  // result is the middle of the scale.
  EXPECT_EQ(tile.image.pixel(5, 5), qRgb(128, 128, 128));
  EXPECT_FALSE(drawing.HasColorTable());
}

// The cells of a raster written north-up, copied into a file that stores
// its rows from the south edge up (a positive y resolution).
void CopyRowsFromTheSouth(const std::filesystem::path& from, const std::filesystem::path& to) {
  // GDALOpen finds a file's driver only after the drivers have been registered, which this helper
  // leaves to whatever ran before it.
  host::gdal::GdalDatasetPtr source(GDALOpen(from.c_str(), GA_ReadOnly));
  // ASSERT macros return from the enclosing function, so this helper must return void, and a
  // failure here ends the helper but not the test that called it.
  ASSERT_NE(source, nullptr);
  const int columns = GDALGetRasterXSize(source.get()), rows = GDALGetRasterYSize(source.get());
  std::vector<std::uint8_t> cells(static_cast<std::size_t>(columns) * rows);
  ASSERT_EQ(GDALRasterIO(GDALGetRasterBand(source.get(), 1), GF_Read, 0, 0, columns, rows, cells.data(), columns, rows,
                         GDT_Byte, 0, 0),
            CE_None);
  double transform[6];
  GDALGetGeoTransform(source.get(), transform);
  host::gdal::GdalDatasetPtr copy(
      GDALCreate(GDALGetDriverByName("GTiff"), to.c_str(), columns, rows, 1, GDT_Byte, nullptr));
  // The origin moves to the south edge and the row step turns positive. With four rows of 10 m
  // from 4500000, it becomes 4500000 + 4 * -10 = 4499960, with a step of +10.
  const double south[6] = {transform[0], transform[1], 0, transform[3] + rows * transform[5], 0, -transform[5]};
  GDALSetGeoTransform(copy.get(), const_cast<double*>(south));
  GDALSetProjection(copy.get(), GDALGetProjectionRef(source.get()));
  // Row r goes to rows - 1 - r, so of four rows the northernmost, 0, is stored as row 3. Together
  // with the changed origin this leaves every cell on the same ground.
  for (int r = 0; r < rows; ++r)
    ASSERT_EQ(GDALRasterIO(GDALGetRasterBand(copy.get(), 1), GF_Write, 0, rows - 1 - r, columns, 1,
                           cells.data() + static_cast<std::size_t>(r) * columns, columns, 1, GDT_Byte, 0, 0),
              CE_None);
}

TEST(RasterDrawing, AGridStoredFromTheSouthDrawsAsTheSameGridStoredFromTheNorth) {
  TempDir dir;
  // Four rows of three cells, a grey level each, darkest in the north.
  std::vector<std::uint8_t> cells;
  // The rows run from 10, 15, 20 in the north to 190, 195, 200 in the south. No two cells are
  // equal, so a flipped or shifted row would show.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) cells.push_back(static_cast<std::uint8_t>(10 + 60 * r + 5 * c));
  WriteCells(dir / "north.tif", kX0, kY0, 3, cells, std::nullopt);
  CopyRowsFromTheSouth(dir / "north.tif", dir / "south.tif");
  desktop::ViewTransform view;
  view.SetViewSize(QSize(90, 120));
  view.FitTo({kX0, kY0 - 40, kX0 + 30, kY0});
  const auto north = desktop::RasterDrawing((dir / "north.tif").string()).Render(view);
  const auto south = desktop::RasterDrawing((dir / "south.tif").string()).Render(view);
  ASSERT_FALSE(north.image.isNull());
  EXPECT_EQ(south.target, north.target);
  EXPECT_EQ(south.image, north.image);
  // Equality alone would also hold if both images were upside down, so this pins the dark northern
  // row to the top.
  EXPECT_LT(qGray(north.image.pixel(0, 0)), qGray(north.image.pixel(0, north.image.height() - 1)));
}

TEST(ViewTransform, ZoomKeepsThePointUnderTheCursorAndFitShowsTheWholeExtent) {
  desktop::ViewTransform view;
  view.SetViewSize(QSize(400, 200));
  const host::Envelope extent{0, 0, 1000, 1000};
  view.FitTo(extent);
  // A square extent in a 400 by 200 view is limited by the height, so the view shows more than the
  // extent sideways. Hence the checks are bounds and not equalities.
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

  // The transform from MapToScreen must agree with ToScreen, or things placed by one would not
  // line up with things placed by the other.
  const QPointF mapped = view.MapToScreen().map(QPointF(123, 456));
  EXPECT_NEAR(mapped.x(), view.ToScreen(QPointF(123, 456)).x(), 1e-9);
  EXPECT_NEAR(mapped.y(), view.ToScreen(QPointF(123, 456)).y(), 1e-9);
}

}  // namespace
}  // namespace quaro::test
