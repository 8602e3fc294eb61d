// Black-box tests of quaro-desktop: the window drawn to a screenshot, the
// command line, and the command bars of the registered extension.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "desktop_process.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"

namespace quaro::test {
namespace {

// The grey that a constant raster stretches to, and the see-through
// default fill of polygons (230, 204, 160 at alpha 160) over it and over
// the white background.
constexpr int kConstantGrey = 128;
constexpr int kFillOverGrey[] = {192, 176, 148};
constexpr int kFillOverWhite[] = {239, 223, 195};
constexpr int kBlendTolerance = 2;

TEST(DesktopScreenshot, DrawsThePolygonOverTheRasterWhateverTheArgumentOrder) {
  TempDir dir;
  const SampleData data = MakeSampleData(dir.path());
  const auto shot = dir / "shot.png";
  // The raster comes last, yet the polygon must not end under it.
  const DesktopResult result =
      RunDesktop({data.polygons.string(), data.raster.string(), "--screenshot", shot.string()}, dir / "registry.json");
  ASSERT_EQ(result.exitCode, 0) << result.err;
  ASSERT_TRUE(std::filesystem::exists(shot));

  const Rgb8Image image = ReadPng(shot, dir.path());
  // The window takes the offscreen screen (800 x 600) less the room of a
  // window frame, and no more.
  EXPECT_GE(image.width, 700);
  EXPECT_LE(image.width, 800);
  const int polygon = image.Count(kFillOverGrey[0], kFillOverGrey[1], kFillOverGrey[2], kBlendTolerance);
  const int raster = image.Count(kConstantGrey, kConstantGrey, kConstantGrey);
  // The polygon covers a quarter of the raster's area; allow for outlines.
  EXPECT_GT(polygon, 1000);
  EXPECT_GT(raster, 2 * polygon);
}

TEST(DesktopScreenshot, RefusesAFileItCannotOpenButStillDrawsTheOthers) {
  TempDir dir;
  const SampleData data = MakeSampleData(dir.path());
  WriteFile(dir / "junk.shp", "not a shapefile");
  const auto shot = dir / "shot.png";
  const DesktopResult result = RunDesktop(
      {(dir / "junk.shp").string(), data.polygons.string(), "--screenshot", shot.string()}, dir / "registry.json");
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.err.find("junk.shp"), std::string::npos) << result.err;
  EXPECT_GT(ReadPng(shot, dir.path()).Count(kFillOverWhite[0], kFillOverWhite[1], kFillOverWhite[2], kBlendTolerance), 1000);
}

TEST(DesktopScreenshot, ALayerFileDrawsItsDataWithItsClasses) {
  TempDir dir;
  const SampleData data = MakeSampleData(dir.path());
  // The one polygon has pctIS 5: the first class.
  WriteFile(dir / "units.lyr",
            "{\"name\": \"units\", \"dataSource\": \"" + data.polygons.string() +
                "\", \"layerName\": \"\", \"renderer\": {\"type\": \"classBreaks\", \"field\": \"pctIS\", "
                "\"minimum\": 0, \"breaks\": [{\"upperBound\": 9.99, \"label\": \"< 10%\", \"color\": [170, 255, 0]}, "
                "{\"upperBound\": 100, \"label\": \">= 10%\", \"color\": [255, 0, 0]}]}}");
  const auto shot = dir / "shot.png";
  const DesktopResult result = RunDesktop(
      {(dir / "units.lyr").string(), data.raster.string(), "--screenshot", shot.string()}, dir / "registry.json");
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const Rgb8Image image = ReadPng(shot, dir.path());
  const int polygon = image.Count(170, 255, 0);
  EXPECT_GT(polygon, 1000) << result.err;
  // The second class shows only as its patch in the legend.
  const int legendPatch = image.Count(255, 0, 0);
  EXPECT_GT(legendPatch, 50);
  EXPECT_LT(legendPatch, 400);
  EXPECT_GT(image.Count(kConstantGrey, kConstantGrey, kConstantGrey), 2 * polygon);
}

TEST(DesktopExit, ExitEndsTheProgramWithTheExtensionsWindowsOpenAndTheDialogKeepsItsChoices) {
  TempDir dir;
  const SampleData data = MakeSampleData(dir.path());
  const auto registry = dir / "registry.json";
  // The screenshot's exit is File > Exit: the windows the commands opened
  // must not keep the program alive.
  const DesktopResult result = RunDesktopWithin(
      120,
      {data.raster.string(), data.polygons.string(), "--command", "Run Quarolin...", "--command", "About QUARO...",
       "--command", "Change Coefficients...", "--screenshot", (dir / "shot.png").string()},
      registry);
  ASSERT_NE(result.exitCode, kTimedOut) << "still running with the extension's windows";
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // The analysis dialog was open and closed: its choices are in the
  // desktop's own settings file.
  const std::string settings = ReadFile(DesktopSettingsFile(registry));
  for (const char* entry : {"[analysis]", "analysisLayer=units", "landCoverLayer=landcover"})
    EXPECT_NE(settings.find(entry), std::string::npos) << entry << " in\n" << settings;

  const DesktopResult unknown = RunDesktopWithin(120, {"--command", "No Such Command...", "--screenshot",
                                                       (dir / "shot.png").string()},
                                                 registry);
  EXPECT_EQ(unknown.exitCode, 1);
  EXPECT_NE(unknown.err.find("no command No Such Command..."), std::string::npos) << unknown.err;
}

TEST(DesktopCommandLine, HelpAndBadOptions) {
  TempDir dir;
  const DesktopResult help = RunDesktop({"--help"}, dir / "registry.json");
  EXPECT_EQ(help.exitCode, 0);
  for (const char* option : {"--screenshot", "--command", "--register", "--unregister", "--dump-menus"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  const DesktopResult unknown = RunDesktop({"--bogus"}, dir / "registry.json");
  EXPECT_EQ(unknown.exitCode, 2);
  EXPECT_NE(unknown.err.find("--bogus"), std::string::npos);
  const DesktopResult missingValue = RunDesktop({"--screenshot"}, dir / "registry.json");
  EXPECT_EQ(missingValue.exitCode, 2);
  EXPECT_NE(missingValue.err.find("--screenshot"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir / "registry.json"));
}

}  // namespace
}  // namespace quaro::test
