#pragma once

// A run of the engine in this process over the GDAL host, on the generated
// geodata: the map of `quaro run` (analysis units and land cover), the
// parameter file written as the command line writes it, and a progress
// callback the test chooses.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/gdal/gdal_host.h"
#include "support/temp_dir.h"
#include "ui/scripted_prompts.h"

namespace quaro::test {

class EngineRun {
 public:
  EngineRun();
  ~EngineRun();

  // One run with a fresh application and map; true when the output was written.
  bool Run(const std::function<bool(double, std::string_view)>& progress = {},
           const std::string& outName = "result.shp");

  std::filesystem::path Install() const { return dir_ / "install"; }
  std::filesystem::path Temp() const { return Install() / "temp"; }
  std::filesystem::path OutFolder() const { return dir_ / "out"; }
  bool TempEmpty() const;
  std::vector<std::string> OutputFiles() const;

  // A class table for the runs to write, when not empty.
  std::filesystem::path classTable;
  // The land-cover grid of the generated geodata the runs read.
  std::string landCover = "lc.tif";

  ui::ScriptedPrompts prompts;
  std::vector<std::string> reports;  // call-stack reports of the runs
  // The last run's host, its map holding the output layer.
  std::shared_ptr<host::gdal::GdalApplication> application;

 private:
  TempDir dir_;
};

}  // namespace quaro::test
