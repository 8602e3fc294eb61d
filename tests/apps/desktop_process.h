#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace quaro::test {

using DesktopResult = ChildResult;

// Runs the built quaro-desktop on the offscreen platform with its component
// registry at registryPath, and returns its status and output.
DesktopResult RunDesktop(const std::vector<std::string>& arguments, const std::filesystem::path& registryPath);

// The same, stopped after `seconds` if it hasn't ended by then: its exit
// code is then kTimedOut.
inline constexpr int kTimedOut = 124;  // as timeout(1) reports it
DesktopResult RunDesktopWithin(int seconds, const std::vector<std::string>& arguments,
                               const std::filesystem::path& registryPath);

// Where the desktop so run keeps its settings.
std::filesystem::path DesktopSettingsFile(const std::filesystem::path& registryPath);

// Runs a command line through the shell; true when it exits with 0.
bool RunTool(const std::string& commandLine);

// A raster (20 x 20 cells of 10 m, every cell 50, no colour table) and a
// shapefile with one square polygon well inside it, both in UTM zone 18N.
struct SampleData {
  std::filesystem::path raster;
  std::filesystem::path polygons;
};
SampleData MakeSampleData(const std::filesystem::path& folder);

// An RGB image read back through GDAL's own PNG driver.
struct Rgb8Image {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> pixels;  // r, g, b per pixel, row by row
  // Pixels within tolerance of the colour in every component.
  int Count(int r, int g, int b, int tolerance = 0) const;
};
Rgb8Image ReadPng(const std::filesystem::path& png, const std::filesystem::path& scratch);

}  // namespace quaro::test
