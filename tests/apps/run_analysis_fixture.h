#pragma once

// The suite's shared setting for the black-box tests of `quaro run`: the
// generated fixtures, an installation with the test's coefficient sets,
// and the oracle (run_oracle.py) that checks an output.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "run_quaro.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"

namespace quaro::test {

namespace fs = std::filesystem;

inline constexpr const char* kPython = "/usr/bin/python3";

inline bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

inline std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Runs a shell command; its exit status and what it printed.
inline std::pair<int, std::string> Shell(const std::string& command, const fs::path& log) {
  const int status = std::system((command + " > " + Quoted(log.string()) + " 2>&1").c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(log)};
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Fixtures, an installation folder with the test's coefficient sets, and
// an output folder; shared by the suite because making them takes time.
class RunAnalysis : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = std::make_unique<TempDir>();
    fs::create_directories(Fixtures());
    fs::create_directories(Install() / "etc");
    const auto [made, log] = Shell(std::string(kPython) + " " + Quoted(Oracle().string()) + " make " +
                                       Quoted(Fixtures().string()),
                                   Root() / "make.log");
    ASSERT_EQ(made, 0) << log;
    fs::copy_file(SourceDir() / "data" / "etc" / "isprops.xml", Install() / "etc" / "isprops.xml");
    for (const auto& [file, name] : {std::pair{"coef.csv", "Test"}, std::pair{"coef_no82.csv", "Test without 82"},
                                     std::pair{"coef_tens.csv", "Tens"}, std::pair{"coef_names.csv", "Names"}}) {
      ProcessResult imported = RunQuaro({"coefficients", "--store", (Install() / "etc" / "isprops.xml").string(),
                                         "import", (Fixtures() / file).string(), "--name", name});
      ASSERT_EQ(imported.exitCode, 0) << imported.err;
    }
  }
  static void TearDownTestSuite() {
    root_.reset();
  }

  static fs::path Root() { return root_->path(); }
  static fs::path Fixtures() { return Root() / "fixtures"; }
  static fs::path Install() { return Root() / "install"; }
  static fs::path Oracle() { return SourceDir() / "tests" / "apps" / "run_oracle.py"; }
  static std::string Fixture(const std::string& name) { return (Fixtures() / name).string(); }

  // quaro run with the common options and the given ones.
  ProcessResult Run(const std::string& outName, std::vector<std::string> extra, const std::string& field = "UID",
                    const std::string& units = "Meters", const std::string& coefficient = "Medium",
                    const std::string& set = "Test") {
    out_ = Root() / "out" / outName;
    fs::create_directories(out_.parent_path());
    // A run in feet reads the same data in a CRS measured in feet.
    const bool feet = units == "Feet";
    std::vector<std::string> args{"run",         "--install-dir", Install().string(),
                                  "--analysis",  Fixture(feet ? "units_ft.shp" : "units.shp"),
                                  "--field",     field,           "--landcover",
                                  landcover_.empty() ? Fixture(feet ? "lc_ft.tif" : "lc.tif") : landcover_,
                                  "--units",     units,           "--set",            set,
                                  "--coefficient", coefficient,   "--out",            out_.string()};
    if (quiet_) args.push_back("--quiet");
    args.insert(args.end(), extra.begin(), extra.end());
    return RunQuaro(args);
  }

  // The oracle's verdict on the last run's output.
  void ExpectMatchesOracle(const std::string& options) {
    const auto [status, log] = Shell(std::string(kPython) + " " + Quoted(Oracle().string()) + " check " +
                                         Quoted(Fixtures().string()) + " " + Quoted(out_.string()) + " " + options,
                                     Root() / "check.log");
    EXPECT_EQ(status, 0) << log;
  }

  void ExpectTempEmpty() {
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(Install() / "temp")) left.push_back(entry.path().string());
    EXPECT_TRUE(left.empty()) << left.front();
  }

  fs::path out_;
  std::string landcover_;  // empty: lc.tif (lc_ft.tif in feet)
  bool quiet_ = true;  // false where a test looks at the notices
  static std::unique_ptr<TempDir> root_;
};


}  // namespace quaro::test
