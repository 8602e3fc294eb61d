// Layer > Properties against what GDAL and OGR read from the same files,
// and the scale in the status bar worked out by hand.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLocale>
#include <QRegularExpression>
#include <QStatusBar>

#include <gdal.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

#include <cmath>

#include "desktop_host.h"
#include "host/gdal/gdal_handles.h"
#include "host/gdal/gdal_layers.h"
#include "layer_properties.h"
#include "layer_properties_dialog.h"
#include "map_canvas.h"
#include "map_scale.h"
#include "ogr_reading.h"
#include "support/fixtures.h"

namespace quaro::test {
namespace {

namespace fs = std::filesystem;

const fs::path kSample = SourceDir() / "data" / "sample";

// The coordinate system's name and EPSG code as OGR reads them from the file.
QString OgrCoordinateSystem(const fs::path& file) {
  // The drivers must be registered before a file is opened. Calling this again in the same process
  // does no harm.
  GDALAllRegister();
  // Both kinds are allowed, so the helper serves the shapefile and the grid alike. The dataset is
  // closed on return and the spatial reference below belongs to it, which is why the text is built
  // before leaving.
  host::gdal::GdalDatasetPtr dataset(GDALOpenEx(file.c_str(), GDAL_OF_VECTOR | GDAL_OF_RASTER, nullptr, nullptr, nullptr));
  // A dataset with bands is a raster and has one reference for the whole file. Otherwise the
  // reference is that of its first layer. The cast is needed because GDALGetSpatialRef returns a
  // const handle.
  OGRSpatialReferenceH srs = GDALGetRasterCount(dataset.get()) > 0
                                 ? const_cast<OGRSpatialReferenceH>(GDALGetSpatialRef(dataset.get()))
                                 : OGR_L_GetSpatialRef(GDALDatasetGetLayer(dataset.get(), 0));
  // The null key asks for the code of the coordinate system as a whole, not of a part such as its
  // datum.
  return QString("%1 (EPSG:%2)").arg(OSRGetName(srs), OSRGetAuthorityCode(srs, nullptr));
}

TEST(LayerProperties, AFeatureLayersFiguresAreOgrs) {
  const fs::path sheds = kSample / "sheds.shp";
  // The opened layer is a temporary of this statement, so the properties read further down must
  // not depend on it staying open.
  const desktop::LayerProperties properties = desktop::DescribeLayer(*host::gdal::OpenLayerFromFile(sheds.string()));
  EXPECT_EQ(properties.kind, "Feature layer");
  EXPECT_EQ(properties.source, QString::fromStdString(sheds.string()));
  EXPECT_EQ(properties.featureCount, OgrFeatureCount(sheds));
  EXPECT_EQ(properties.geometry, "Polygon");
  EXPECT_EQ(properties.coordinateSystem, OgrCoordinateSystem(sheds));
  const host::Envelope extent = OgrExtent(sheds);
  EXPECT_DOUBLE_EQ(properties.extent.xmin, extent.xmin);
  EXPECT_DOUBLE_EQ(properties.extent.ymin, extent.ymin);
  EXPECT_DOUBLE_EQ(properties.extent.xmax, extent.xmax);
  EXPECT_DOUBLE_EQ(properties.extent.ymax, extent.ymax);

  // The window shows the same figures.
  const desktop::LayerPropertiesDialog dialog(properties, nullptr);
  // Digit grouping depends on the locale of the machine, so the expected text is formatted through
  // QLocale as well instead of being written out.
  EXPECT_EQ(dialog.ValueOf("Features"), QLocale().toString(static_cast<qlonglong>(OgrFeatureCount(sheds))));
  EXPECT_EQ(dialog.ValueOf("Coordinate system"), OgrCoordinateSystem(sheds));
  EXPECT_EQ(dialog.ValueOf("Extent"), QString("%1, %2 to %3, %4")
                                          .arg(QLocale().toString(extent.xmin, 'f', 3), QLocale().toString(extent.ymin, 'f', 3),
                                               QLocale().toString(extent.xmax, 'f', 3), QLocale().toString(extent.ymax, 'f', 3)));
}

TEST(LayerProperties, ARasterLayersFiguresAreGdals) {
  const fs::path grid = kSample / "landcov.tif";
  GDALAllRegister();
  host::gdal::GdalDatasetPtr dataset(GDALOpen(grid.c_str(), GA_ReadOnly));
  double transform[6];
  // Elements 0 and 3 are the upper left corner, 1 is the cell width and 5 the cell height,
  // negative in a north-up grid. The rotation terms 2 and 4 are not looked at, so the sample grid
  // must be north-up.
  GDALGetGeoTransform(dataset.get(), transform);
  const int columns = GDALGetRasterXSize(dataset.get());
  const int rows = GDALGetRasterYSize(dataset.get());

  const desktop::LayerProperties properties = desktop::DescribeLayer(*host::gdal::OpenLayerFromFile(grid.string()));
  EXPECT_EQ(properties.kind, "Raster layer");
  ASSERT_TRUE(properties.cells.has_value());
  EXPECT_EQ(*properties.cells, std::make_pair(columns, rows));
  ASSERT_TRUE(properties.cellSize.has_value());
  EXPECT_DOUBLE_EQ(properties.cellSize->first, transform[1]);
  // The sign is turned because a cell size is shown as a positive height.
  EXPECT_DOUBLE_EQ(properties.cellSize->second, -transform[5]);
  EXPECT_EQ(properties.coordinateSystem, OgrCoordinateSystem(grid));
  EXPECT_DOUBLE_EQ(properties.extent.xmin, transform[0]);
  EXPECT_DOUBLE_EQ(properties.extent.ymax, transform[3]);
  EXPECT_DOUBLE_EQ(properties.extent.xmax, transform[0] + columns * transform[1]);
  // transform[5] is negative, so adding it goes down from the top edge: a top of 4500100 with 10
  // rows of -10 would give 4500000.
  EXPECT_DOUBLE_EQ(properties.extent.ymin, transform[3] + rows * transform[5]);
  // A raster has no feature count at all, which is not the same as a count of 0.
  EXPECT_FALSE(properties.featureCount.has_value());
}

// In each case the denominator is units per pixel, times metres per unit, times pixels per inch,
// over 0.0254. The metres come to about 1:37,795, the feet to about 1:11,520 and the degrees to
// about 1:210,368. The degrees case passes 0 metres per unit, so its length must come from the
// latitude.
TEST(MapScale, IsTheGroundLengthOfAScreenLength) {
  // 10 m a pixel at 96 pixels an inch: an inch (0.0254 m) holds 960 m.
  EXPECT_NEAR(*desktop::ScaleDenominator(10, host::MapUnits::Meters, 1, 0, 96), 960 / 0.0254, 1e-6);
  // US survey feet, as the coordinate system says (1200/3937 m).
  EXPECT_NEAR(*desktop::ScaleDenominator(10, host::MapUnits::Feet, 1200.0 / 3937, 0, 96), 960 * 1200.0 / 3937 / 0.0254, 1e-6);
  // Degrees at 60 degrees north: a degree of longitude is half the equator's.
  EXPECT_NEAR(*desktop::ScaleDenominator(0.001, host::MapUnits::DecimalDegrees, 0, 60, 96),
              0.001 * 111319.49079327357 * 0.5 * 96 / 0.0254, 1e-3);
  // With unknown units no ground length can be given, so the result is empty and not a number.
  EXPECT_FALSE(desktop::ScaleDenominator(10, host::MapUnits::Unknown, 0, 0, 96).has_value());
}

TEST(MapScale, TheStatusBarFollowsTheView) {
  DesktopHost host;
  desktop::MainWindow& window = host.Window();
  window.resize(900, 600);
  window.show();
  ASSERT_TRUE(window.AddLayerFile(QString::fromStdString((kSample / "sheds.shp").string())));
  auto* scale = window.statusBar()->findChild<QLabel*>("lblScale");
  ASSERT_NE(scale, nullptr);
  // Reads the number back whatever the grouping sign is: "Scale 1:37,795" becomes "137795", and
  // mid(1) drops the 1 that stood before the colon.
  const auto shown = [&] { return scale->text().remove(QRegularExpression("[^0-9]")).mid(1).toLongLong(); };
  // Asks the view again at each call, so the same lambda holds after the zoom. At 96 pixels an
  // inch and 10 m a pixel it gives 37795.
  const auto expected = [&] {
    // Metres (UTM 18N): the metres a pixel covers over the metres a pixel is.
    return std::llround(window.Canvas().View().UnitsPerPixel() / (0.0254 / window.Canvas().logicalDpiX()));
  };
  EXPECT_TRUE(scale->text().startsWith("Scale 1:"));
  EXPECT_EQ(shown(), expected());
  const long long before = shown();
  window.Canvas().ZoomBy(2);
  EXPECT_EQ(shown(), expected());
  // Each figure is rounded by itself: the new one is off by at most 0.5 and half the old one by at
  // most 0.25, so 1 is enough.
  EXPECT_NEAR(static_cast<double>(shown()), before / 2.0, 1.0);
}

}  // namespace
}  // namespace quaro::test
