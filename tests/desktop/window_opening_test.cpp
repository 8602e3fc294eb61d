// The main window as it opens and takes its first layers and files: it
// fits the screen, its first view shows every layer added, Add Data offers
// the formats GDAL reads, and a document saved under a bare name gets the
// extension that File > Open lists.

#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>

#include <gdal.h>

#include "add_data_filters.h"
#include "desktop_host.h"
#include "map_canvas.h"
#include "sample_files.h"
#include "support/fixtures.h"
#include "window_placement.h"

namespace quaro::test {
namespace {

QString Text(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

bool Contains(const host::Envelope& outer, const host::Envelope& inner) {
  return outer.xmin <= inner.xmin && outer.ymin <= inner.ymin && outer.xmax >= inner.xmax && outer.ymax >= inner.ymax;
}

TEST(WindowPlacement, AWindowLargerThanTheScreenOpensWithinItsFreeArea) {
  // A 1024 x 700 screen with a 30-pixel panel at the top.
  const QRect available(0, 30, 1024, 670);
  const QMargins frame(4, 32, 4, 4);
  const QRect placed = desktop::PlaceWithin(QSize(1200, 800), available, frame);
  EXPECT_TRUE(available.contains(placed.marginsAdded(frame))) << placed.x() << "," << placed.y() << " "
                                                              << placed.width() << "x" << placed.height();
  EXPECT_EQ(placed.width(), 1024 - 8);
  EXPECT_EQ(placed.height(), 670 - 36);
  // A window that fits keeps its size and opens in the middle.
  const QRect small = desktop::PlaceWithin(QSize(400, 300), available, frame);
  EXPECT_EQ(small.size(), QSize(400, 300));
  EXPECT_EQ(small.center(), available.marginsRemoved(frame).center());
}

TEST(WindowPlacement, TheMainWindowOpensWithinTheScreen) {
  // The offscreen screen is smaller than the window's wish (800 x 600).
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  ASSERT_LT(available.width(), 1200);
  DesktopHost host;
  host.Window().show();
  EXPECT_TRUE(available.contains(host.Window().frameGeometry()))
      << host.Window().frameGeometry().width() << "x" << host.Window().frameGeometry().height();
}

TEST(FirstView, LayersAddedOneByOneAllShowUntilTheViewIsMoved) {
  DesktopHost host;
  desktop::MainWindow& window = host.Window();
  window.resize(900, 600);
  window.show();
  const auto sample = SourceDir() / "data" / "sample";
  // Far to the east of the sample.
  const auto far = host.Dir() / "far.shp";
  WriteSquares(far, {{700000, 4700000, 500, 1}});
  std::vector<host::Envelope> extents;
  for (const auto& file : {sample / "sheds.shp", sample / "landcov.tif", far}) {
    ASSERT_TRUE(window.AddLayerFile(Text(file)));  // as Add Data adds what was chosen
    extents.push_back(host.Application().Map().Layer(0)->Extent());
  }
  const host::Envelope visible = window.Canvas().View().VisibleExtent();
  for (const auto& extent : extents) EXPECT_TRUE(Contains(visible, extent));

  // Once the user zooms, a new layer leaves the view where it is.
  window.Canvas().ZoomBy(4);
  const host::Envelope zoomed = window.Canvas().View().VisibleExtent();
  ASSERT_TRUE(window.AddLayerFile(Text(sample / "newdev.shp")));
  EXPECT_EQ(window.Canvas().View().VisibleExtent(), zoomed);
}

TEST(AddDataFilters, OfferTheFormatsGdalReadsAndLayerFiles) {
  const QStringList filters = desktop::AddDataFilters();
  ASSERT_GE(filters.size(), 6);
  EXPECT_TRUE(filters.front().startsWith("All supported files ("));
  EXPECT_EQ(filters.back(), "All files (*)");
  EXPECT_TRUE(filters.contains("Layer files (*.lyr)"));
  // Each format GDAL names for the product's files is offered by its name.
  GDALAllRegister();
  for (const char* driverName : {"ESRI Shapefile", "GPKG", "GTiff", "HFA"}) {
    GDALDriverH driver = GDALGetDriverByName(driverName);
    ASSERT_NE(driver, nullptr) << driverName;
    const QString name = QString::fromUtf8(GDALGetMetadataItem(driver, GDAL_DMD_LONGNAME, nullptr));
    EXPECT_EQ(filters.filter(QRegularExpression("^" + QRegularExpression::escape(name) + " \\(")).size(), 1) << name.toStdString();
  }
  // The sample's files are all among the supported ones.
  const QString all = filters.front();
  const QString inside = all.mid(all.indexOf('(') + 1, all.lastIndexOf(')') - all.indexOf('(') - 1);
  const QStringList listed = QDir(Text(SourceDir() / "data" / "sample")).entryList(inside.split(' '), QDir::Files);
  for (const char* file : {"sheds.shp", "newdev.shp", "popdens.shp", "landcov.tif"})
    EXPECT_TRUE(listed.contains(file)) << file;
}

TEST(SaveAs, ABareNameGetsTheDocumentExtensionSoThatOpenListsIt) {
  DesktopHost host;
  desktop::MainWindow& window = host.Window();
  ASSERT_TRUE(window.AddLayerFile(Text(SourceDir() / "data" / "sample" / "sheds.shp")));
  const auto folder = host.Dir() / "maps";
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(window.SaveDocumentAs(Text(folder / "study")));
  EXPECT_TRUE(std::filesystem::exists(folder / "study.qmd.json"));
  EXPECT_EQ(window.DocumentPath(), Text(folder / "study.qmd.json"));
  // File > Open's filter: "Map documents (*.qmd.json *.json)".
  EXPECT_EQ(QDir(Text(folder)).entryList({"*.qmd.json", "*.json"}, QDir::Files), QStringList{"study.qmd.json"});
  // A name that has it keeps it.
  ASSERT_TRUE(window.SaveDocumentAs(Text(folder / "other.json")));
  EXPECT_TRUE(std::filesystem::exists(folder / "other.json"));
  EXPECT_FALSE(std::filesystem::exists(folder / "other.json.qmd.json"));
}

}  // namespace
}  // namespace quaro::test
