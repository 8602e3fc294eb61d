// The command line's conventions, as GDAL's tools have them: short forms,
// --config KEY VALUE, an unknown word named as such first, an unknown set
// answered with the store's sets.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "desktop_process.h"
#include "run_quaro.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"

namespace quaro::test {
namespace {

namespace fs = std::filesystem;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string Sample(const char* name) { return (SourceDir() / "data" / "sample" / name).string(); }

// A run on the sample data into `folder`, an installation of its own beside it.
std::vector<std::string> SampleRun(const fs::path& folder, std::vector<std::string> extra,
                                   const std::string& set = "NLCD 2001-2019") {
  fs::create_directories(folder / "install" / "etc");
  // Tests call this more than once with the same folder; without skip_existing the second copy
  // would throw because the store is there already.
  fs::copy_file(SourceDir() / "data" / "etc" / "isprops.xml", folder / "install" / "etc" / "isprops.xml",
                fs::copy_options::skip_existing);
  std::vector<std::string> arguments{"run", "--analysis", Sample("sheds.shp"), "--field", "SHED_ID", "--landcover",
                                     Sample("landcov.tif"), "--set", set, "--coefficient", "Medium",
                                     "--install-dir", (folder / "install").string()};
  // The extra words come after the command's own options, so what a test passes here is parsed as
  // part of run.
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  return arguments;
}

TEST(CommandLine, AnUnknownCommandOrOptionIsNamedBeforeAMissingRequiredOne) {
  struct Case {
    std::vector<std::string> arguments;
    std::string said;
  };
  // A bare run --frob also lacks what run requires, and the unknown word must win. --frob=1 is
  // named without its value, -qz gets past the known q to name z, and the text before the colon
  // tells which command level met the word.
  const std::vector<Case> cases{
      {{"frob"}, "quaro: unknown command 'frob' (commands: coefficients, run)"},
      {{"coefficients", "frob"},
       "quaro coefficients: unknown command 'frob' (commands: list, show, export, import, merge, calibrate)"},
      {{"run", "--frob"}, "quaro run: unknown option '--frob'"},
      {{"run", "--analysis", "x.shp", "--frob=1"}, "quaro run: unknown option '--frob'"},
      {{"run", "-qz"}, "quaro run: unknown option '-z'"},
      {{"--frob", "run"}, "quaro: unknown option '--frob'"},
      {{"coefficients", "show", "--frob"}, "quaro coefficients show: unknown option '--frob'"},
      {{"coefficients", "calibrate", "--landcover", "x.tif", "--frob"},
       "quaro coefficients calibrate: unknown option '--frob'"},
  };
  for (const Case& c : cases) {
    const ProcessResult r = RunQuaro(c.arguments);
    EXPECT_EQ(r.exitCode, 2) << c.said;
    // Compared whole, so nothing about a missing option may stand beside the unknown word.
    EXPECT_EQ(r.err, c.said + "\nRun with --help for more information.\n");
  }
  // Known words, values of options among them, leave the missing one to be named.
  for (const std::vector<std::string>& known :
       {std::vector<std::string>{"run", "--where", "--frob", "-q", "--config", "A", "B"},
        std::vector<std::string>{"coefficients", "--store", "frob", "show"}}) {
    // --where takes --frob as its value, --config takes A and B, and --store takes frob; judging
    // each word by its look alone would call them unknown.
    const ProcessResult r = RunQuaro(known);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(Contains(r.err, "is required")) << r.err;
  }
}

TEST(CommandLine, ShortFormsAndConfigOptionsAsGdalsToolsTakeThem) {
  TempDir dir;
  // -o and -q; CPL_DEBUG makes GDAL tell of every file it opens, the first
  // one too, so the option was set before it.
  for (const bool configFirst : {true, false}) {
    SCOPED_TRACE(configFirst ? "--config before the command" : "--config after it");
    std::vector<std::string> arguments = SampleRun(dir.path(), {"-o", (dir / "short.shp").string(), "-q"});
    const std::vector<std::string> config{"--config", "CPL_DEBUG", "ON"};
    // The three words go either ahead of run or after -q at the very end.
    arguments.insert(configFirst ? arguments.begin() : arguments.end(), config.begin(), config.end());
    const ProcessResult r = RunQuaro(arguments);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir / "short.shp"));
    // The parenthesis is left open so that the match ends with the path, whatever GDAL prints
    // after it.
    EXPECT_TRUE(Contains(r.err, "GDALOpen(" + Sample("sheds.shp"))) << r.err;
    EXPECT_FALSE(Contains(r.out + r.err, "...10...")) << "progress marks despite -q";
  }
  // The same run without the option shows that the GDALOpen lines above come from CPL_DEBUG and
  // aren't printed anyway.
  const ProcessResult plain = RunQuaro(SampleRun(dir.path(), {"-o", (dir / "plain.shp").string(), "-q"}));
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  EXPECT_FALSE(Contains(plain.err, "GDALOpen(")) << plain.err;

  // The calibration opens grids too; -q is its --quiet.
  fs::copy_file(SourceDir() / "data" / "etc" / "isprops.xml", dir / "store.xml");
  // The land cover serves as the impervious grid too, since only the opening of the files matters
  // here, whatever becomes of the calibration.
  const ProcessResult calibrated =
      RunQuaro({"--config", "CPL_DEBUG", "ON", "coefficients", "--store", (dir / "store.xml").string(), "calibrate",
                "--landcover", Sample("landcov.tif"), "--impervious", Sample("landcov.tif"), "--name", "M", "-q"});
  EXPECT_TRUE(Contains(calibrated.err, "GDALOpen(" + Sample("landcov.tif"))) << calibrated.err;

  // An empty key is a usage error, status 2, and the message has to name --config.
  const ProcessResult emptyKey = RunQuaro({"--config", "", "ON", "coefficients", "list"});
  EXPECT_EQ(emptyKey.exitCode, 2);
  EXPECT_TRUE(Contains(emptyKey.err, "--config")) << emptyKey.err;
}

TEST(CommandLine, AnUnknownSetListsTheSetsWithTheSameStatusInRunAndShow) {
  TempDir dir;
  // NLCD 2001 is the beginning of a stored name, so this also checks that a set is found by its
  // whole name only.
  const ProcessResult run = RunQuaro(SampleRun(dir.path(), {"-o", (dir / "r.shp").string()}, "NLCD 2001"));
  // Has to follow the run above: SampleRun made the installation folder whose store is read here.
  const ProcessResult show = RunQuaro({"--install-dir", (dir / "install").string(), "coefficients", "show", "NLCD 2001"});
  const std::string sets = "(its sets: 'NLCD 2001-2019', 'C-CAP')";
  EXPECT_EQ(run.exitCode, 2) << run.err;
  EXPECT_EQ(show.exitCode, run.exitCode) << show.err;
  EXPECT_TRUE(Contains(run.err, "--set 'NLCD 2001': no such coefficient set in ")) << run.err;
  EXPECT_TRUE(Contains(run.err, sets)) << run.err;
  EXPECT_TRUE(Contains(show.err, "no coefficient set named 'NLCD 2001'")) << show.err;
  EXPECT_TRUE(Contains(show.err, sets)) << show.err;
  // The set is refused before any output is created.
  EXPECT_FALSE(fs::exists(dir / "r.shp"));
}

TEST(CommandLine, HelpShowsEachValueOnceAndTheDesktopTellsItsVersion) {
  for (const char* command : {"import", "calibrate"}) {
    const ProcessResult help = RunQuaro({"coefficients", command, "--help"});
    ASSERT_EQ(help.exitCode, 0);
    // The value's name must stand once after the option; NAME:NAME would be the doubled form.
    EXPECT_TRUE(Contains(help.out, "--name NAME REQUIRED")) << help.out;
    EXPECT_FALSE(Contains(help.out, "NAME:NAME")) << help.out;
  }
  const ProcessResult quaro = RunQuaro({"--version"});
  ASSERT_EQ(quaro.exitCode, 0);
  // Searching backwards from position 0 tests how the text begins; the prefix is six characters
  // long, which substr(6) drops below.
  ASSERT_EQ(quaro.out.rfind("quaro ", 0), 0u) << quaro.out;
  TempDir dir;
  const DesktopResult desktop = RunDesktop({"--version"}, dir / "registry.json");
  EXPECT_EQ(desktop.exitCode, 0) << desktop.err;
  // What is left is the version with its line end, so quaro 1.2 calls for quaro-desktop 1.2 and
  // the two programs can't differ.
  EXPECT_EQ(desktop.out, "quaro-desktop " + quaro.out.substr(6));
  const DesktopResult help = RunDesktop({"--help"}, dir / "registry.json");
  EXPECT_TRUE(Contains(help.out, "--version")) << help.out;
}

}  // namespace
}  // namespace quaro::test
