/*
 * Generates the test geodata, builds the command lines of quaro run and checks what a run leaves
 * on disk. The geodata sits in function-local statics shared by the tests of a process, while the
 * fixture's constructor sets up the folders of one test. RunArgs builds the arguments, Run hands
 * them to RunQuaro, and the checks compare the temp folder, the store and the output folder with
 * what a finished run may leave.
 */
#include "run_fixture.h"

#include <cstdlib>

#include "support/fixtures.h"

namespace quaro::test {

namespace fs = std::filesystem;

namespace {

// Wraps the text in single quotes for the shell. A quote inside it closes the string, adds an
// escaped quote and opens the string again: it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

struct GeodataFolder {
  explicit GeodataFolder(const std::string& option) {
    const fs::path script = SourceDir() / "tests" / "reliability" / "make_fixtures.py";
    // The option stays unquoted: in quotes, the empty one of Geodata would reach the script as an
    // empty argument.
    const std::string command = "/usr/bin/python3 " + Quoted(script.string()) + " " + option + " " +
                                Quoted(dir.path().string()) + " > " + Quoted((dir / "make.log").string()) + " 2>&1";
    made = std::system(command.c_str()) == 0;
  }
  const fs::path& Path() const {
    // Reported on each call rather than in the constructor, so that every test asking for the
    // folder fails, not just the one that made it.
    if (!made) ADD_FAILURE() << "make_fixtures.py failed: " << ReadFile(dir / "make.log");
    return dir.path();
  }
  TempDir dir;
  bool made = false;
};

}  // namespace

const fs::path& Geodata() {
  static const GeodataFolder folder("");
  return folder.Path();
}

const fs::path& LargeGeodata() {
  static const GeodataFolder folder("--large");
  return folder.Path();
}

std::string Geo(const std::string& name) { return (Geodata() / name).string(); }

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

RunFixture::RunFixture() {
  fs::create_directories(Install() / "etc");
  fs::create_directories(OutFolder());
  // The etc folder has to exist by now, since copy_file creates no folders.
  fs::copy_file(SourceDir() / "data" / "etc" / "isprops.xml", Store());
  shippedStore_ = ReadFile(Store());
}

std::vector<std::string> RunFixture::RunArgs(const std::string& analysis, const std::string& landcover,
                                             const std::vector<std::string>& extra, const std::string& out) const {
  std::vector<std::string> args{"run",   "--install-dir", Install().string(), "--analysis", analysis, "--field",
                                "UID",   "--landcover",   landcover,          "--units",    "Meters", "--set",
                                kDefaultSet, "--coefficient", "Medium",       "--out",      Out(out).string(),
                                "--quiet", "--yes"};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

QuaroResult RunFixture::Run(const std::string& analysis, const std::string& landcover,
                            const std::vector<std::string>& extra, const std::string& out) const {
  return RunQuaro(RunArgs(analysis, landcover, extra, out));
}

std::vector<std::string> RunFixture::TempLeftovers() const {
  std::vector<std::string> left;
  // The iterator would throw on a missing folder, which counts here as nothing left.
  if (!fs::exists(Temp())) return left;
  for (const auto& entry : fs::recursive_directory_iterator(Temp())) left.push_back(entry.path().string());
  return left;
}

std::vector<std::string> RunFixture::OutputFiles() const {
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(OutFolder())) files.push_back(entry.path().filename().string());
  return files;
}

std::string RunFixture::StoreBytes() const { return ReadFile(Store()); }

void RunFixture::ExpectStoppedCleanly(const QuaroResult& result) const {
  EXPECT_NE(result.exitCode, 0) << result.err;
  EXPECT_FALSE(result.err.empty());
  EXPECT_EQ(TempLeftovers(), std::vector<std::string>{});
  EXPECT_EQ(StoreBytes(), shippedStore_);
  // A stopped run's result never takes its place (the tests of each fault
  // compare the folder with what was there before); nothing half-written
  // of it may stay beside the output either.
  for (const std::string& file : OutputFiles()) {
    EXPECT_NE(fs::path(file).extension(), ".tmp") << "a half-written file was left: " << file;
    // Searching backwards from position 0 can match at the start only, so this tests for a prefix.
    EXPECT_NE(file.rfind(".quaro-", 0), 0u) << "the staged result was left: " << file;
  }
}

void RunFixture::ExpectNextRunWorks() const {
  // Runs in the same installation folder as the run before it, so that anything left there can
  // show, but under another output name than the default result.shp.
  const QuaroResult next = Run(Geo("units.shp"), Geo("lc.tif"), {}, "next.shp");
  EXPECT_EQ(next.exitCode, 0) << next.err;
  EXPECT_TRUE(fs::exists(Out("next.shp")));
  EXPECT_EQ(TempLeftovers(), std::vector<std::string>{});
}

}  // namespace quaro::test
