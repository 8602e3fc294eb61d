// `quaro run` over a GeoPackage whose key fields are longer than a dBASE
// name: the layer keeps its names, the output shapefile stores the key
// under a ten-character one, and every number equals that of the same
// units as a shapefile. A density run names the units it leaves out.

#include <gtest/gtest.h>

#include <gdal.h>
#include <ogr_api.h>

#include <algorithm>
#include <filesystem>

#include "host/gdal/gdal_handles.h"
#include "result_table.h"
#include "run_fixture.h"
#include "support/fixtures.h"

namespace quaro::test {
namespace {

namespace fs = std::filesystem;

// A 240 m square over 30 m cells: 64 cells, 5.76 ha.
constexpr double kSquareHectares = 5.76;

// The output's first attribute, the unit key, as the shapefile names it.
std::string KeyFieldOf(const fs::path& shapefile) {
  GDALAllRegister();
  const host::gdal::GdalDatasetPtr source(
      GDALOpenEx(shapefile.string().c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
  if (!source) return "<cannot open " + shapefile.string() + ">";
  OGRFeatureDefnH definition = OGR_L_GetLayerDefn(GDALDatasetGetLayer(source.get(), 0));
  return OGR_Fld_GetNameRef(OGR_FD_GetFieldDefn(definition, 0));
}

// The run's arguments with an option's value replaced.
std::vector<std::string> With(std::vector<std::string> args, const std::string& option, const std::string& value) {
  auto found = std::find(args.begin(), args.end(), option);
  if (found != args.end() && found + 1 != args.end()) *(found + 1) = value;
  return args;
}

// The density polygon covers the first unit of units.shp and long_keys.*.
std::vector<std::string> DensityOptions() {
  return {"--density", Geo("density.shp"), "--density-field", "DENS", "--high", "1000", "--low", "200"};
}

class GeoPackageKeys : public RunFixture {
 protected:
  QuaroResult RunOn(const std::string& analysis, const std::string& field, bool density, const std::string& out,
                    const std::vector<std::string>& extra = {}) const {
    std::vector<std::string> more = extra;
    if (density) {
      const std::vector<std::string> options = DensityOptions();
      more.insert(more.end(), options.begin(), options.end());
    }
    std::vector<std::string> args = With(RunArgs(analysis, Geo("lc.tif"), more, out), "--field", field);
    std::erase(args, std::string("--quiet"));  // the notices are looked at
    return RunQuaro(density ? With(args, "--coefficient", "Calculate") : args);
  }
};

TEST_F(GeoPackageKeys, LongKeyFieldsGiveTheResultsOfTheSameUnitsAsAShapefile) {
  // The shapefile's dBASE table stores the two names as GDAL shortened them.
  struct Case {
    std::string gpkgField, shapefileField, outsideKey;
    bool density;
  } cases[] = {
      {"WATERSHED_CODE", "WATERSHED_", "2", false},
      {"WATERSHED_NAME", "WATERSHE_1", "south", false},
      {"WATERSHED_CODE", "WATERSHED_", "2", true},
      {"WATERSHED_NAME", "WATERSHE_1", "south", true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gpkgField + (c.density ? " Calculate" : " Medium"));
    const std::string gpkgOut = "gpkg" + std::to_string(n) + ".shp";
    const std::string shpOut = "shp" + std::to_string(n++) + ".shp";
    const QuaroResult gpkg = RunOn(Geo("long_keys.gpkg"), c.gpkgField, c.density, gpkgOut);
    ASSERT_EQ(gpkg.exitCode, 0) << gpkg.err;
    const QuaroResult shp = RunOn(Geo("long_keys.shp"), c.shapefileField, c.density, shpOut);
    ASSERT_EQ(shp.exitCode, 0) << shp.err;

    const std::string key = KeyFieldOf(Out(gpkgOut));
    EXPECT_LE(key.size(), 10u) << key;
    EXPECT_EQ(key.rfind("WATERSHE", 0), 0u) << key;
    auto fromGpkg = ReadResults(Out(gpkgOut).string(), key);
    auto fromShp = ReadResults(Out(shpOut).string(), KeyFieldOf(Out(shpOut)));
    // Density 500 lies between the thresholds: the first unit takes the
    // medium coefficients, as in the plain runs. Its cells: 16 of class 11
    // (0 %), 32 of 21 (10 %), 16 of 22 (35 %): (320 + 560) / 64 = 13.75 %.
    ASSERT_EQ(fromGpkg.size(), c.density ? 1u : 2u);
    ASSERT_EQ(fromShp.size(), fromGpkg.size());
    for (auto& [unit, result] : fromGpkg) {
      SCOPED_TRACE(unit);
      ASSERT_TRUE(result.totHects && fromShp[unit].totHects);
      EXPECT_NEAR(*result.totHects, kSquareHectares, 1e-6);
      EXPECT_EQ(*result.totHects, *fromShp[unit].totHects);
      ASSERT_TRUE(result.pctIS && fromShp[unit].pctIS);
      EXPECT_EQ(*result.pctIS, *fromShp[unit].pctIS);
      EXPECT_EQ(result.complete, fromShp[unit].complete);
    }
    ASSERT_TRUE(fromGpkg.begin()->second.pctIS);
    EXPECT_NEAR(*fromGpkg.begin()->second.pctIS, 13.75, 1e-9);

    // The metadata labels the key by the name the shapefile stores; the
    // parameter report keeps the chosen name.
    const std::string base = fs::path(gpkgOut).stem().string();
    EXPECT_TRUE(Contains(ReadFile(OutFolder() / (base + ".met")), "      Attribute_Label: " + key + "\r\n"));
    EXPECT_TRUE(Contains(ReadFile(OutFolder() / (base + ".prm")), "  Analysis Field: " + c.gpkgField + "\r\n"));

    // The second unit lies outside the density polygon: it is named.
    const std::string notice = "1 unit of the Analysis Layer (long_keys) lies outside every polygon of the Population "
                               "Density Layer (density) and is left out of the output:\n  " + c.outsideKey + "\n";
    for (const QuaroResult* run : {&gpkg, &shp}) {
      EXPECT_EQ(Contains(run->err, "Units Outside the Population Density Layer"), c.density) << run->err;
      EXPECT_EQ(Contains(run->err, notice), c.density) << run->err;
    }
    EXPECT_EQ(TempLeftovers(), std::vector<std::string>{});
  }
}

TEST_F(GeoPackageKeys, DensityNoticeIsLeftOutWhenTheSelectedUnitsAllHaveDensity) {
  const QuaroResult selected = RunOn(Geo("units.shp"), "UID", true, "result.shp", {"--where", "UID = 1"});
  ASSERT_EQ(selected.exitCode, 0) << selected.err;
  EXPECT_FALSE(Contains(selected.err, "Units Outside the Population Density Layer")) << selected.err;
  EXPECT_EQ(ReadResults(Out().string()).size(), 1u);
}

}  // namespace
}  // namespace quaro::test
