// Rasters opened through GDAL, the is-null raster and its polygons.

#include <gdal.h>
#include <gtest/gtest.h>
#include <ogr_api.h>

#include <filesystem>
#include <set>

#include "fake_workspaces.h"
#include "host/gdal/gdal_handles.h"
#include "host/gdal/raster/gdal_raster.h"
#include "raster_oracle.h"
#include "support/temp_dir.h"
#include "util/error.h"

namespace quaro::test {
namespace {

TEST(GdalRasterTest, DescribesTheGridItsReferenceAndNoData) {
  TempDir dir;
  TestGrid grid;
  WriteClassRaster((dir / "landcover.tif").string(), grid, PatchyClasses(grid), 0.0, GDT_Byte);
  auto raster = host::gdal::OpenGdalRaster((dir / "landcover.tif").string());
  EXPECT_EQ(raster->Name(), "landcover");
  EXPECT_EQ(raster->WorkspacePath(), dir.path().string());
  EXPECT_EQ(raster->Columns(), 40);
  EXPECT_EQ(raster->Rows(), 30);
  // The origin is the top left corner: 1000 + 40 x 2 = 1080 gives the east edge and 2000 - 30 x 2
  // = 1940 the south edge.
  EXPECT_EQ(raster->Extent(), (host::Envelope{1000, 1940, 1080, 2000}));
  EXPECT_EQ(raster->CellSizeX(), 2);
  EXPECT_EQ(raster->CellSizeY(), 2);
  EXPECT_EQ(raster->GetSpatialReference().name, "NAD83 / Conus Albers");
  EXPECT_EQ(raster->GetSpatialReference().units, host::MapUnits::Meters);
  EXPECT_EQ(raster->NoDataValue(), 0.0);
  EXPECT_TRUE(raster->IsIntegerValued());
  EXPECT_EQ(raster->AttributeTable(), nullptr);
}

TEST(GdalRasterTest, MissingFileRaisesFileNotFound) {
  TempDir dir;
  // Caught by hand rather than with EXPECT_THROW, because both the error number and the file name
  // in the description are checked.
  try {
    host::gdal::OpenGdalRaster((dir / "nothing.tif").string());
    FAIL() << "opened a missing file";
  } catch (const Error& error) {
    EXPECT_EQ(error.number(), errc::kFileNotFound);
    EXPECT_NE(error.description().find("nothing.tif"), std::string::npos);
  }
}

TEST(IsNullPolygonsTest, NoDataCellsBecomeGridcodeOnePolygonsOfTheirArea) {
  TempDir dir;
  TestGrid grid;
  const std::vector<double> cells = PatchyClasses(grid);
  // Tiles of 16 do not divide the 40 x 30 grid evenly, so the last tile column and row are only
  // partly filled.
  WriteClassRaster((dir / "lc.tif").string(), grid, cells, 0.0, GDT_Byte, 16);
  auto classes = host::gdal::OpenGdalRaster((dir / "lc.tif").string());
  RecordingWorkspaces workspaces;
  auto analysis = host::gdal::MakeGdalRasterAnalysis(workspaces, {3, 0, 0});

  auto isNull = analysis->IsNull(*classes, host::NoProgress());
  EXPECT_EQ(isNull->Extent(), classes->Extent());
  // Zero is an ordinary value here, meaning the cell has data. Were it marked as no data, the zero
  // polygons and the total area checked below would not come out.
  EXPECT_FALSE(isNull->NoDataValue().has_value());
  auto polygons = analysis->RasterToPolygons(*isNull, dir.path().string(), "GRIDCODE", host::NoProgress());
  ASSERT_NE(polygons, nullptr);
  EXPECT_EQ(workspaces.openedFolder, dir.path().string());
  EXPECT_EQ(workspaces.openedName, "GRIDCODE");
  EXPECT_FALSE(std::filesystem::exists(dir / "GRIDCODE_cells.tif"));  // the helper raster is gone

  // Each comparison adds 0 or 1. The patches hold 5 x 7 = 35 and 6 x 8 = 48 cells, so the count is
  // 83 and the expected area of the ones is 83 x 4 = 332.
  std::size_t noDataCells = 0;
  for (double value : cells) noDataCells += value == 0;
  host::gdal::GdalDatasetPtr shapes(
      GDALOpenEx((dir / "GRIDCODE.shp").string().c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr));
  ASSERT_NE(shapes, nullptr);
  OGRLayerH layer = GDALDatasetGetLayer(shapes.get(), 0);
  const int code = OGR_FD_GetFieldIndex(OGR_L_GetLayerDefn(layer), "GRIDCODE");
  // Stops the test here, because a missing field gives index -1, which must not reach the reads in
  // the loop.
  ASSERT_GE(code, 0);
  double areaOfOnes = 0, areaOfZeros = 0;
  int ones = 0;
  std::set<int> codes;
  OGR_L_ResetReading(layer);
  // Each feature read belongs to the caller, so the handle takes it over for one turn of the loop;
  // a null feature ends the loop.
  while (host::gdal::OgrFeaturePtr feature{OGR_L_GetNextFeature(layer)}) {
    const int value = OGR_F_GetFieldAsInteger(feature.get(), code);
    codes.insert(value);
    // The geometry is borrowed from the feature, so it is not released here and is used only while
    // the feature lives.
    const double area = OGR_G_Area(OGR_F_GetGeometryRef(feature.get()));
    (value == 1 ? areaOfOnes : areaOfZeros) += area;
    ones += value == 1;
  }
  EXPECT_EQ(codes, (std::set<int>{0, 1}));
  EXPECT_EQ(ones, 2);  // the fixture's two no-data patches, 4-connected
  EXPECT_DOUBLE_EQ(areaOfOnes, noDataCells * 4.0);
  // The two sums together must fill the whole 80 x 60 extent, which shows that no cell was dropped
  // or covered twice.
  EXPECT_DOUBLE_EQ(areaOfOnes + areaOfZeros, 80.0 * 60.0);

  // The shapefile exists now: a second conversion may not replace it.
  EXPECT_THROW(analysis->RasterToPolygons(*isNull, dir.path().string(), "GRIDCODE", host::NoProgress()), Error);
}

}  // namespace
}  // namespace quaro::test
