#pragma once

// What the black-box tests of `quaro run` share: the generated geodata
// (made once per process by make_fixtures.py), and per test a fresh
// installation folder holding a copy of the shipped etc/ and an output
// folder, with checks of what a run left behind.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "quaro_process.h"
#include "support/temp_dir.h"

namespace quaro::test {

inline constexpr const char* kDefaultSet = "NLCD 2001-2019";

// The folder of generated geodata, made on first use.
const std::filesystem::path& Geodata();
std::string Geo(const std::string& name);
// lc_large.tif and units_large.shp, for a run that lasts; made on first use.
const std::filesystem::path& LargeGeodata();

bool Contains(const std::string& text, const std::string& part);

class RunFixture : public ::testing::Test {
 protected:
  RunFixture();

  std::filesystem::path Install() const { return root_ / "install"; }
  std::filesystem::path Store() const { return Install() / "etc" / "isprops.xml"; }
  std::filesystem::path Temp() const { return Install() / "temp"; }
  std::filesystem::path OutFolder() const { return root_ / "out"; }
  std::filesystem::path Out(const std::string& name = "result.shp") const { return OutFolder() / name; }

  // quaro run over the analysis and land-cover files with the default set,
  // the medium coefficient and --yes; `extra` goes last.
  std::vector<std::string> RunArgs(const std::string& analysis, const std::string& landcover,
                                   const std::vector<std::string>& extra = {},
                                   const std::string& out = "result.shp") const;
  QuaroResult Run(const std::string& analysis, const std::string& landcover,
                  const std::vector<std::string>& extra = {}, const std::string& out = "result.shp") const;

  // Files left in temp (the run lock's file is never among them after a run).
  std::vector<std::string> TempLeftovers() const;
  // Every file in the output folder, by name.
  std::vector<std::string> OutputFiles() const;
  std::string StoreBytes() const;

  // After a run that stopped (non-zero status, a message): temp empty, the
  // store as shipped, and nothing half-written beside the output.
  void ExpectStoppedCleanly(const QuaroResult& result) const;
  // A following good run writes its output.
  void ExpectNextRunWorks() const;

  TempDir root_;
  std::string shippedStore_;
};

}  // namespace quaro::test
