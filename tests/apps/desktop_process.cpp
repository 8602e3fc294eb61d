/*
 * Runs quaro-desktop as a child process for the tests, and makes and reads back the files they
 * work with. Both public run functions go through RunDesktopAs, which builds the argument list and
 * a cleaned environment, so the registry path alone decides where the child keeps its registry and
 * settings. The sample data and the PNG reader use GDAL's command-line tools through RunTool and
 * throw when a tool fails, since checks on missing files would mean nothing.
 */
#include "desktop_process.h"

#include <cstdlib>
#include <stdexcept>

#include "support/fixtures.h"

extern char** environ;

namespace quaro::test {

namespace {

// argv comes in empty, or holding a wrapper command that must stand in front of the program it
// starts.
DesktopResult RunDesktopAs(std::vector<std::string> argv, const std::vector<std::string>& arguments,
                           const std::filesystem::path& registryPath) {
  argv.push_back((BinDir() / "quaro-desktop").string());
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const std::filesystem::path dir = registryPath.parent_path();

  // The child's settings stay in the test's folders.
  std::vector<std::string> env;
  // Inherited values of the three variables are dropped before the test's own are added; with
  // duplicates, the child might read either one.
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    if (entry.rfind("QUARO_REGISTRY=", 0) == 0 || entry.rfind("QT_QPA_PLATFORM=", 0) == 0 ||
        entry.rfind("XDG_CONFIG_HOME=", 0) == 0) {
      continue;
    }
    env.push_back(entry);
  }
  env.push_back("QUARO_REGISTRY=" + registryPath.string());
  env.push_back("QT_QPA_PLATFORM=offscreen");
  env.push_back("XDG_CONFIG_HOME=" + (dir / "config").string());
  return RunChild(std::move(argv), std::move(env));
}

}  // namespace

DesktopResult RunDesktop(const std::vector<std::string>& arguments, const std::filesystem::path& registryPath) {
  return RunDesktopAs({}, arguments, registryPath);
}

DesktopResult RunDesktopWithin(int seconds, const std::vector<std::string>& arguments,
                               const std::filesystem::path& registryPath) {
  // timeout sends TERM after the given seconds, and KILL 5 seconds later to a child that ignores
  // it.
  return RunDesktopAs({"/usr/bin/timeout", "-k", "5", std::to_string(seconds)}, arguments, registryPath);
}

std::filesystem::path DesktopSettingsFile(const std::filesystem::path& registryPath) {
  return registryPath.parent_path() / "config" / "quaro" / "quaro-desktop.conf";
}

bool RunTool(const std::string& commandLine) { return std::system((commandLine + " >/dev/null 2>&1").c_str()) == 0; }

SampleData MakeSampleData(const std::filesystem::path& folder) {
  SampleData data{folder / "landcover.tif", folder / "units.shp"};
  const std::string raster = data.raster.string();
  // The corners span 200 m each way over 20 cells, hence 10 m a cell.
  if (!RunTool("gdal_create -of GTiff -outsize 20 20 -bands 1 -ot Byte -burn 50 -a_srs EPSG:26918 "
               "-a_ullr 500000 4500200 500200 4500000 '" + raster + "'")) {
    throw std::runtime_error("gdal_create failed");
  }
  const auto geojson = folder / "units.geojson";
  // The square's sides are 100 m, so it covers 10 x 10 of the 400 cells.
  WriteFile(geojson,
            R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{"NAME":"A","pctIS":5},)"
            R"("geometry":{"type":"Polygon","coordinates":[[[500050,4500050],[500150,4500050],[500150,4500150],)"
            R"([500050,4500150],[500050,4500050]]]}}]})");
  if (!RunTool("ogr2ogr -f 'ESRI Shapefile' -s_srs EPSG:26918 -t_srs EPSG:26918 '" + data.polygons.string() + "' '" +
               geojson.string() + "'")) {
    throw std::runtime_error("ogr2ogr failed");
  }
  return data;
}

int Rgb8Image::Count(int r, int g, int b, int tolerance) const {
  const auto near = [tolerance](unsigned char value, int wanted) { return std::abs(value - wanted) <= tolerance; };
  int count = 0;
  // Writing i + 2 < size, not i < size - 2, keeps an empty image from wrapping round.
  for (std::size_t i = 0; i + 2 < pixels.size(); i += 3) {
    if (near(pixels[i], r) && near(pixels[i + 1], g) && near(pixels[i + 2], b)) ++count;
  }
  return count;
}

Rgb8Image ReadPng(const std::filesystem::path& png, const std::filesystem::path& scratch) {
  const auto ppm = scratch / "image.ppm";
  // Three bands make GDAL write a colour PPM (P6); an alpha band is left out.
  if (!RunTool("gdal_translate -of PNM -b 1 -b 2 -b 3 '" + png.string() + "' '" + ppm.string() + "'")) {
    throw std::runtime_error("gdal_translate could not read " + png.string());
  }
  const std::string bytes = ReadFile(ppm);
  std::istringstream header(bytes);
  std::string magic;
  int maxValue = 0;
  Rgb8Image image;
  header >> magic >> image.width >> image.height >> maxValue;
  if (magic != "P6" || maxValue != 255) throw std::runtime_error("unexpected PPM header");
  // For "P6\n4 2\n255\n" tellg gives 10 and the pixels start at 11. Skipping with >> could swallow
  // pixel bytes that look like white space.
  const std::size_t start = static_cast<std::size_t>(header.tellg()) + 1;  // one white-space byte
  image.pixels.assign(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end());
  if (image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3) {
    throw std::runtime_error("truncated PPM");
  }
  return image;
}

}  // namespace quaro::test
