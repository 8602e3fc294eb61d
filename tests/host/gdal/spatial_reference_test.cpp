// What the GDAL host tells of a layer's coordinate system (its linear
// unit) and whether two systems are one, on files GDAL and OGR wrote.

#include <cpl_conv.h>
#include <gdal.h>
#include <gtest/gtest.h>
#include <ogr_srs_api.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "host/gdal/gdal_handles.h"
#include "host/gdal/gdal_host.h"
#include "ogr_fixture.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"

namespace quaro::host::gdal {
namespace {

using test::TempDir;

// The Albers system national land-cover grids come in, named as they name it.
constexpr const char* kGridAlbers =
    "PROJCS[\"Albers Conical Equal Area\",GEOGCS[\"NAD83\",DATUM[\"North_American_Datum_1983\","
    "SPHEROID[\"GRS 1980\",6378137,298.257222101004,AUTHORITY[\"EPSG\",\"7019\"]],AUTHORITY[\"EPSG\",\"6269\"]],"
    "PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433,AUTHORITY[\"EPSG\",\"9122\"]]],"
    "PROJECTION[\"Albers_Conic_Equal_Area\"],PARAMETER[\"latitude_of_center\",23],"
    "PARAMETER[\"longitude_of_center\",-96],PARAMETER[\"standard_parallel_1\",29.5],"
    "PARAMETER[\"standard_parallel_2\",45.5],PARAMETER[\"false_easting\",0],PARAMETER[\"false_northing\",0],"
    "UNIT[\"metre\",1,AUTHORITY[\"EPSG\",\"9001\"]],AXIS[\"Easting\",EAST],AXIS[\"Northing\",NORTH]]";

// Gives the definition text of an EPSG code. A code that cannot be imported yields an empty
// string, which WriteGrid takes as "no system".
std::string EpsgWkt(int epsg) {
  host::gdal::OgrSrsPtr srs(OSRNewSpatialReference(nullptr));
  if (OSRImportFromEPSG(srs.get(), epsg) != OGRERR_NONE) return {};
  char* wkt = nullptr;
  OSRExportToWkt(srs.get(), &wkt);
  std::string text = wkt ? wkt : "";
  // The exported text is allocated by the library, so it is copied into the string first and then
  // released with CPLFree.
  CPLFree(wkt);
  return text;
}

// A 4 x 4 byte grid of 30 m cells in the given system ("" for none).
void WriteGrid(const std::filesystem::path& path, const std::string& wkt) {
  // The GTiff driver can only be found by name once the drivers are registered; calling this again
  // for each grid does no harm.
  GDALAllRegister();
  host::gdal::GdalDatasetPtr dataset(
      GDALCreate(GDALGetDriverByName("GTiff"), path.c_str(), 4, 4, 1, GDT_Byte, nullptr));
  // A failed assertion here leaves this helper only; the calling test goes on and fails later,
  // when it opens the grid.
  ASSERT_TRUE(dataset);
  // North-up placement: the left edge is at x 1500000 and the top at y 2000000, and rows go down
  // by 30. Four cells each way end at x 1500120 and y 1999880.
  double transform[6] = {1500000, 30, 0, 2000000, 0, -30};
  GDALSetGeoTransform(dataset.get(), transform);
  if (!wkt.empty()) GDALSetProjection(dataset.get(), wkt.c_str());
}

// Opens the file as a layer, the way the host does, so the test sees the reference as the host
// reports it and not as OGR wrote it.
SpatialReference FeatureReference(const std::filesystem::path& path) {
  return AsFeatureLayer(OpenLayerFromFile(path.string()))->FeatureClass()->GetSpatialReference();
}

SpatialReference RasterReference(const std::filesystem::path& path) {
  return AsRasterLayer(OpenLayerFromFile(path.string()))->Raster()->GetSpatialReference();
}

// Sets the name and the definition only. The linear unit fields keep their defaults, so cases
// built with this differ in nothing but those two texts.
SpatialReference Reference(std::string name, std::string wkt) {
  SpatialReference reference;
  reference.name = std::move(name);
  reference.wkt = std::move(wkt);
  return reference;
}

// Runs a command with its output discarded; 0 means that it succeeded. Callers must quote paths
// themselves, since the text goes to the shell as it stands.
int Shell(const std::string& command) { return std::system((command + " > /dev/null 2>&1").c_str()); }

TEST(GdalSpatialReferenceTest, LinearUnitOfFeatureClassesAndRastersIsTheSystemsOwn) {
  struct Case {
    int epsg;  // 0: no system
    double metres;
    const char* unitName;
    MapUnits units;
  };
  // The two feet share MapUnits::Feet but not their length: 1200/3937 is about 0.30480061 m
  // against 0.3048 m. The geographic system and the missing one both give 0 metres and an empty
  // unit name, and only the map units tell them apart.
  const Case cases[] = {
      {26918, 1.0, "metre", MapUnits::Meters},                               // NAD83 / UTM zone 18N
      {2263, 1200.0 / 3937.0, "US survey foot", MapUnits::Feet},             // New York Long Island (ftUS)
      {2222, 0.3048, "foot", MapUnits::Feet},                                // Arizona East (ft)
      {4326, 0.0, "", MapUnits::DecimalDegrees},                             // geographic: no linear unit
      {0, 0.0, "", MapUnits::Unknown},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.epsg);
    const std::string name = "crs" + std::to_string(c.epsg);
    test::WriteOgrLayer(dir / (name + ".shp"), "ESRI Shapefile", name, wkbPolygon, c.epsg, {}, {});
    WriteGrid(dir / (name + ".tif"), c.epsg ? EpsgWkt(c.epsg) : std::string());
    // Both file kinds must give the same answer, although the shapefile's system comes from its
    // .prj and the raster's from the GeoTIFF.
    for (const SpatialReference& reference : {FeatureReference(dir / (name + ".shp")),
                                              RasterReference(dir / (name + ".tif"))}) {
      // The two feet are about 6e-7 m apart, so this tolerance fails a host that mixes them up.
      EXPECT_NEAR(reference.linearUnitMetres, c.metres, 1e-15);
      EXPECT_EQ(reference.linearUnitName, c.unitName);
      EXPECT_EQ(reference.units, c.units);
    }
  }
}

TEST(GdalSpatialReferenceTest, LayerReprojectedToTheGridsSystemIsTheSameSystemDespiteItsEsriWording) {
  TempDir dir;
  WriteGrid(dir / "landcover.tif", kGridAlbers);
  const SpatialReference grid = RasterReference(dir / "landcover.tif");
  // Pins the grid's name with its spaces; the reprojected layer's name has underscores, so the
  // match further down cannot come from equal names.
  ASSERT_EQ(grid.name, "Albers Conical Equal Area");

  // What a user does when told to project the layer: ogr2ogr to the grid's
  // system. The shapefile's .prj then words the system the ESRI way.
  test::WriteOgrLayer(dir / "utm.shp", "ESRI Shapefile", "utm", wkbPolygon, 26918, {},
                      {{"POLYGON((500000 4500000,500300 4500000,500300 4499700,500000 4499700,500000 4500000))", {}}});
  // ogr2ogr accepts a file holding the definition as its target system, which keeps the long
  // quoted text out of the shell command.
  test::WriteFile(dir / "grid.wkt", grid.wkt);
  // ogr2ogr takes the destination before the source. It has to be on the path, or the command
  // returns non-zero and the test stops here.
  ASSERT_EQ(Shell("ogr2ogr -t_srs '" + (dir / "grid.wkt").string() + "' '" + (dir / "albers.shp").string() + "' '" +
                  (dir / "utm.shp").string() + "'"),
            0);
  const std::string prj = test::ReadFile(dir / "albers.prj");
  // rfind from position 0 works as a "starts with" check. It makes sure that the .prj really has
  // the ESRI wording; without that the comparisons below would prove little.
  ASSERT_EQ(prj.rfind("PROJCS[\"Albers_Conical_Equal_Area\",GEOGCS[\"GCS_North_American_1983\"", 0), 0u) << prj;
  const SpatialReference reprojected = FeatureReference(dir / "albers.shp");
  EXPECT_EQ(reprojected.name, "Albers_Conical_Equal_Area");

  const auto application = MakeGdalApplication();
  EXPECT_TRUE(application->IsSameSpatialReference(reprojected, grid));
  EXPECT_TRUE(application->IsSameSpatialReference(grid, reprojected));
  // The .prj's own text, ESRI dialect and all, read as a definition.
  EXPECT_TRUE(application->IsSameSpatialReference(Reference("Albers_Conical_Equal_Area", prj), grid));
  // The same projection on another datum is another system.
  std::string onWgs84 = prj;
  // Everything from GEOGCS on is replaced, so the system's name stays in front. The projection
  // parameters equal the grid's (-96, 29.5, 45.5, 23), which leaves the datum as the difference
  // that must count.
  onWgs84.replace(onWgs84.find("GEOGCS["), std::string::npos,
                  "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],"
                  "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"Albers\"],"
                  "PARAMETER[\"False_Easting\",0.0],PARAMETER[\"False_Northing\",0.0],"
                  "PARAMETER[\"Central_Meridian\",-96.0],PARAMETER[\"Standard_Parallel_1\",29.5],"
                  "PARAMETER[\"Standard_Parallel_2\",45.5],PARAMETER[\"Latitude_Of_Origin\",23.0],UNIT[\"Meter\",1.0]]");
  // The name is the one that matched above, so an equal projection under a familiar name must not
  // be enough.
  EXPECT_FALSE(application->IsSameSpatialReference(Reference("Albers_Conical_Equal_Area", onWgs84), grid));
}

TEST(GdalSpatialReferenceTest, DifferentSystemsDifferAndUnknownOnesMatchOnlyEachOther) {
  struct Case {
    const char* what;
    SpatialReference a, b;
    bool same;
  };
  const SpatialReference utmNad83 = Reference("NAD83 / UTM zone 18N", EpsgWkt(26918));
  // Readable definitions decide by themselves: other names do not part equal systems, and equal
  // names do not join different ones. When neither definition can be read, equal text or equal
  // names is enough. An unknown system matches another unknown one, but not a known one.
  const Case cases[] = {
      {"same EPSG system", utmNad83, Reference("other name", EpsgWkt(26918)), true},
      {"UTM 18N on NAD83 and on WGS 84", utmNad83, Reference("WGS 84 / UTM zone 18N", EpsgWkt(32618)), false},
      {"UTM and web Mercator", utmNad83, Reference("WGS 84 / Pseudo-Mercator", EpsgWkt(3857)), false},
      {"same name, other systems", Reference("a", EpsgWkt(26918)), Reference("a", EpsgWkt(2263)), false},
      {"both unknown", {}, {}, true},
      {"one unknown", utmNad83, {}, false},
      {"unreadable definitions with equal text", Reference("x", "not WKT"), Reference("y", "not WKT"), true},
      {"unreadable definitions with equal names", Reference("x", "not WKT"), Reference("x", "not WKT either"), true},
      {"unreadable definitions, nothing equal", Reference("x", "not WKT"), Reference("y", "not WKT either"), false},
  };
  const auto application = MakeGdalApplication();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Asked both ways round, because the answer must not depend on which reference comes first.
    EXPECT_EQ(application->IsSameSpatialReference(c.a, c.b), c.same);
    EXPECT_EQ(application->IsSameSpatialReference(c.b, c.a), c.same);
  }
}

}  // namespace
}  // namespace quaro::host::gdal
