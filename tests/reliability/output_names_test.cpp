// The layer names the run refuses before it starts are those GDAL's
// GeoPackage driver would refuse at the end: asked of GDAL itself, name by
// name.

#include <gdal.h>
#include <gtest/gtest.h>
#include <ogr_api.h>

#include <string>
#include <vector>

#include "engine/result_names.h"
#include "host/gdal/gdal_handles.h"
#include "host/gdal/ogr_handles.h"
#include "support/temp_dir.h"

namespace quaro::test {
namespace {

TEST(OutputNames, EveryLayerNameGdalRefusesIsRefusedBeforeTheRun) {
  TempDir dir;
  GDALAllRegister();
  host::gdal::GdalDatasetPtr dataset(
      GDALCreate(GDALGetDriverByName("GPKG"), (dir / "names.gpkg").c_str(), 0, 0, 0, GDT_Unknown, nullptr));
  ASSERT_NE(dataset, nullptr);
  std::vector<std::string> names = {"gpkg", "gpkgx", "Gpkg_x", "_x", " x", "x y", "x#", "1x", "é"};
  for (char c = 0x21; c < 0x7f; ++c) names.push_back(std::string(1, c) + "layer" + std::to_string(c));
  int refusedByGdal = 0;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    host::gdal::QuietGdalErrors quiet;
    const bool gdalRefuses = GDALDatasetCreateLayer(dataset.get(), name.c_str(), nullptr, wkbPolygon, nullptr) == nullptr;
    refusedByGdal += gdalRefuses;
    // Refused by GDAL: refused before the run. Taken by GDAL: refused only
    // where a GeoPackage keeps the name for itself.
    if (gdalRefuses) {
      EXPECT_TRUE(engine::GeoPackageTableNameProblem(name).has_value());
    }
    if (!gdalRefuses && engine::GeoPackageTableNameProblem(name)) {
      EXPECT_TRUE(name.rfind("Gpkg_", 0) == 0) << *engine::GeoPackageTableNameProblem(name);
    }
  }
  EXPECT_GT(refusedByGdal, 20);  // the issue's "#x", ".x", "-x" among them
}

}  // namespace
}  // namespace quaro::test
