// The run record of `quaro run`: what it says is checked against the files
// themselves (stat, ogrinfo, the parameter report), and its rerun
// arguments are run again to give the same attribute values.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "run_quaro.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"

extern char** environ;

namespace quaro::test {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

constexpr const char* kSet = "NLCD 2001-2019";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The attribute lines of every feature as OGR reads them, in order; the
// layer's name (which differs between two outputs) is not among them.
std::vector<std::string> AttributeValues(const fs::path& shapefile) {
  const ChildResult info = RunChild({"/usr/bin/ogrinfo", "-al", "-q", "-geom=NO", shapefile.string()});
  EXPECT_EQ(info.exitCode, 0) << info.err;
  std::vector<std::string> values;
  for (const std::string& line : Lines(info.out))
    if (line.rfind("  ", 0) == 0) values.push_back(line);
  return values;
}

// The lines of the measured fields among them ("  MeasISHec (Real) = ...").
std::vector<std::string> MeasuredValues(const std::vector<std::string>& values) {
  std::vector<std::string> measured;
  for (const std::string& line : values)
    if (line.rfind("  MeasISHec ", 0) == 0 || line.rfind("  pctMeas ", 0) == 0) measured.push_back(line);
  return measured;
}

// How many features OGR counts in the shapefile, with an optional filter.
long FeatureCount(const fs::path& shapefile, const std::string& where = {}) {
  std::vector<std::string> argv{"/usr/bin/ogrinfo", "-al", "-so"};
  if (!where.empty()) argv.insert(argv.end(), {"-where", where});
  argv.push_back(shapefile.string());
  const ChildResult info = RunChild(argv);
  EXPECT_EQ(info.exitCode, 0) << info.err;
  const std::string label = "Feature Count: ";
  for (const std::string& line : Lines(info.out))
    if (line.rfind(label, 0) == 0) return std::stol(line.substr(label.size()));
  ADD_FAILURE() << "no feature count in " << info.out;
  return -1;
}

// "2026-12-18T17:05:42.177Z": 24 characters in that shape.
bool IsIsoUtc(const std::string& text) {
  if (text.size() != 24 || text.back() != 'Z') return false;
  for (std::size_t i : {4u, 7u}) if (text[i] != '-') return false;
  return text[10] == 'T' && text[13] == ':' && text[16] == ':' && text[19] == '.';
}

// The sample data copied into a folder of the test's own, an installation
// with the shipped store, and a folder for the outputs.
class RunRecord : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(data);
    fs::create_directories(outputs);
    fs::create_directories(install / "etc");
    fs::copy_file(SourceDir() / "data" / "etc" / "isprops.xml", install / "etc" / "isprops.xml");
    for (const auto& entry : fs::directory_iterator(SourceDir() / "data" / "sample"))
      if (entry.is_regular_file()) fs::copy_file(entry.path(), data / entry.path().filename());
  }

  Json ReadRecord(const fs::path& path) {
    EXPECT_TRUE(fs::exists(path)) << path;
    return Json::parse(ReadFile(path));
  }

  TempDir root;
  const fs::path data = root.path() / "data";
  const fs::path outputs = root.path() / "outputs";
  const fs::path install = root.path() / "install";
};

TEST_F(RunRecord, TellsTheVersionTimesCommandLineInputsCoefficientsCountsAndSteps) {
  const std::vector<std::string> arguments{"run", "--analysis", "data/sheds.shp", "--field", "SHED_ID",
                                           "--landcover", "data/landcov.tif", "--set", kSet, "--coefficient",
                                           "Medium", "--scenario", "data/newdev.shp=Developed Medium Intensity",
                                           "--out", "outputs/sheds_is.shp", "--install-dir", install.string(),
                                           "--quiet"};
  const ProcessResult run = RunQuaro(arguments, root.path().string());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Json record = ReadRecord(outputs / "sheds_is.run.json");

  const ProcessResult version = RunQuaro({"--version"});
  EXPECT_EQ("quaro " + record.at("quaro_version").get<std::string>(), Lines(version.out).at(0));
  const std::string started = record.at("started");
  const std::string ended = record.at("ended");
  EXPECT_TRUE(IsIsoUtc(started)) << started;
  EXPECT_TRUE(IsIsoUtc(ended)) << ended;
  EXPECT_LE(started, ended);  // the same fixed-width form orders as text

  std::vector<std::string> commandLine{(BinDir() / "quaro").string()};
  commandLine.insert(commandLine.end(), arguments.begin(), arguments.end());
  EXPECT_EQ(record.at("command_line").get<std::vector<std::string>>(), commandLine);
  EXPECT_EQ(record.at("options").at("--coefficient"), "Medium");
  EXPECT_EQ(record.at("options").at("--quiet"), true);
  EXPECT_EQ(record.at("options").at("--keep-temp"), false);
  EXPECT_TRUE(record.at("options").at("--where").is_null());
  EXPECT_EQ(record.at("options").at("--scenario"), Json::array({"data/newdev.shp=Developed Medium Intensity"}));

  // Every file of each input, each as stat finds it.
  std::map<std::string, std::size_t> filesByRole;
  for (const Json& input : record.at("inputs")) {
    for (const Json& file : input.at("files")) {
      const std::string path = file.at("path");
      EXPECT_EQ(fs::path(path).parent_path(), data) << path;
      struct stat status {};
      ASSERT_EQ(::stat(path.c_str(), &status), 0) << path;
      EXPECT_EQ(file.at("size").get<long long>(), static_cast<long long>(status.st_size)) << path;
      EXPECT_TRUE(IsIsoUtc(file.at("modified"))) << path;
      ++filesByRole[input.at("role")];
    }
  }
  const std::map<std::string, std::size_t> expectedFiles{
      {"Analysis Layer", 4}, {"Land Cover Layer", 1}, {"Development Scenario", 4}};  // .shp .shx .dbf .prj
  EXPECT_EQ(filesByRole, expectedFiles);

  // The classes as the parameter report quotes them: "value,name,high,medium,low".
  std::vector<std::string> reported;
  bool inClasses = false;
  for (const std::string& line : Lines(ReadFile(outputs / "sheds_is.prm"))) {
    if (line.find("Coefficients:(Value") != std::string::npos) {
      inClasses = true;
    } else if (inClasses && line.rfind("      ", 0) == 0) {
      reported.push_back(line.substr(6));
    } else if (inClasses) {
      break;
    }
  }
  auto number = [](const Json& value) {
    std::ostringstream text;
    text << value.get<double>();
    return text.str();
  };
  std::vector<std::string> recorded;
  for (const Json& landClass : record.at("coefficients").at("classes")) {
    recorded.push_back(std::to_string(landClass.at("value").get<int>()) + "," +
                       landClass.at("name").get<std::string>() + "," + number(landClass.at("high")) + "," +
                       number(landClass.at("medium")) + "," + number(landClass.at("low")));
  }
  EXPECT_EQ(recorded, reported);
  EXPECT_EQ(record.at("coefficients").at("applied"), "Medium");

  const fs::path output = outputs / "sheds_is.shp";
  const Json& counts = record.at("counts");
  EXPECT_EQ(counts.at("units").get<long>(), FeatureCount(output));
  EXPECT_EQ(counts.at("units_not_complete").get<long>(), FeatureCount(output, "Complete = 'N'"));
  EXPECT_GT(counts.at("units_not_complete").get<long>(), 0);  // the sample's grid has no-data cells
  EXPECT_EQ(counts.at("features_without_geometry"), 0);
  EXPECT_TRUE(counts.at("units_outside_density_layer").is_null());

  std::vector<std::string> steps;
  for (const Json& step : record.at("steps")) {
    steps.push_back(step.at("step"));
    EXPECT_GE(step.at("seconds").get<double>(), 0);
  }
  for (const char* expected : {"opening the files", "tabulation", "scenarios", "dissolve and writing the output"})
    EXPECT_NE(std::find(steps.begin(), steps.end(), expected), steps.end()) << expected;
}

TEST_F(RunRecord, RerunFromAnotherFolderWithAnotherOutGivesTheSameAttributeValues) {
  // The land cover's own values (11-95, no data 255) read as percentages:
  // an impervious grid on its lattice.
  fs::copy_file(data / "landcov.tif", data / "imp.tif");
  struct Case {
    const char* name;
    std::vector<std::string> options;
    bool measured = false;  // the output has MeasISHec and pctMeas
  };
  const std::vector<Case> cases{
      {"scenario_and_where",
       {"--coefficient", "High", "--scenario", "data/newdev.shp=Developed High Intensity", "--where",
        "SHED_ID IN (3, 7, 8, 12, 20)", "--layer-name", "Some Sheds"}},
      {"density", {"--coefficient", "Calculate", "--density", "data/popdens.shp", "--density-field", "DENSITY",
                   "--high", "1000", "--low", "200", "--units", "Meters"}},
      {"impervious", {"--coefficient", "Medium", "--impervious", "data/imp.tif"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string base = std::string(c.name);
    std::vector<std::string> arguments{"run", "--analysis", "data/sheds.shp", "--field", "SHED_ID", "--landcover",
                                       "data/landcov.tif", "--set", kSet, "--out", "outputs/" + base + ".shp",
                                       "--install-dir", "install", "--quiet"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const ProcessResult first = RunQuaro(arguments, root.path().string());
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const std::string layer = c.name == std::string("scenario_and_where") ? "Some Sheds" : base;
    const Json record = ReadRecord(outputs / (layer + ".run.json"));
    ASSERT_TRUE(record.contains("rerun")) << record.dump(2);
    std::vector<std::string> rerun = record.at("rerun");
    ASSERT_EQ(rerun.at(0), "run");
    const auto out = std::find(rerun.begin(), rerun.end(), "--out");
    ASSERT_NE(out, rerun.end());
    ASSERT_NE(out + 1, rerun.end());
    EXPECT_EQ(*(out + 1), "outputs/" + base + ".shp");  // as it was given
    const fs::path again = outputs / (base + "_again.shp");
    *(out + 1) = again.string();

    // From the root folder, where none of the relative paths leads anywhere.
    const ProcessResult second = RunQuaro(rerun, "/");
    ASSERT_EQ(second.exitCode, 0) << second.err;
    const std::vector<std::string> values = AttributeValues(outputs / (base + ".shp"));
    EXPECT_GT(values.size(), 5u);
    EXPECT_EQ(AttributeValues(again), values);
    const std::vector<std::string> measured = MeasuredValues(values);
    EXPECT_EQ(measured.size(), c.measured ? 2 * static_cast<std::size_t>(FeatureCount(again)) : 0u);
    EXPECT_EQ(MeasuredValues(AttributeValues(again)), measured);
  }
}

// Data in a folder named in another encoding (Latin-1 "\xe9", as older
// disks have it) and an output of such a name: the record stays UTF-8 JSON
// and names each file by a file: URI, the same text as the layer file's;
// its rerun line, given to sh as it stands, and its rerun words make the
// same result again.
TEST_F(RunRecord, FileNamesInAnotherEncodingAreFileUrisAndTheRerunLineRunsAsItStands) {
  const std::string folder = "donn\xe9" "es";
  const fs::path latin1 = root.path() / folder;
  fs::rename(data, latin1);
  const std::string output = "outputs/r\xe9sultat.shp";
  const ProcessResult first =
      RunQuaro({"run", "--analysis", folder + "/sheds.shp", "--field", "SHED_ID", "--landcover",
                folder + "/landcov.tif", "--set", kSet, "--coefficient", "Medium", "--scenario",
                folder + "/newdev.shp=Developed Medium Intensity", "--out", output, "--install-dir", "install", "--quiet"},
               root.path().string());
  ASSERT_EQ(first.exitCode, 0) << first.err;
  // Json::parse refuses text that is not UTF-8.
  const Json record = ReadRecord(outputs / "r\xe9sultat.run.json");
  const Json layerFile = Json::parse(ReadFile(outputs / "r\xe9sultat.lyr"));
  ASSERT_EQ(root.path().string().find_first_not_of(
                "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/-._"),
            std::string::npos)
      << "the URIs below take the folder as it is";
  const std::string outputUri = "file://" + outputs.string() + "/r%E9sultat.shp";
  EXPECT_EQ(record.at("request").at("output"), outputUri);
  EXPECT_EQ(layerFile.at("dataSource"), outputUri);
  EXPECT_EQ(record.at("options").at("--out"), outputUri);
  const std::string dataUri = "file://" + root.path().string() + "/donn%E9es/";
  EXPECT_EQ(record.at("options").at("--analysis"), dataUri + "sheds.shp");
  std::size_t files = 0;
  for (const Json& input : record.at("inputs")) {
    for (const Json& file : input.at("files")) {
      const std::string uri = file.at("path");
      ASSERT_EQ(uri.rfind(dataUri, 0), 0u) << uri;
      const fs::path path = latin1 / uri.substr(dataUri.size());
      struct stat status {};
      ASSERT_EQ(::stat(path.c_str(), &status), 0) << uri;
      EXPECT_EQ(file.at("size").get<long long>(), static_cast<long long>(status.st_size)) << uri;
      ++files;
    }
  }
  EXPECT_EQ(files, 9u);  // the two shapefiles' four parts and the grid

  const std::vector<std::string> values = AttributeValues(outputs / "r\xe9sultat.shp");
  ASSERT_GT(values.size(), 5u);
  fs::remove(outputs / "r\xe9sultat.shp");
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry)
    if (std::string(*entry).rfind("PATH=", 0) != 0) environment.push_back(*entry);
  environment.push_back("PATH=" + BinDir().string() + ":/usr/bin:/bin");
  const ChildResult again = RunChild({"/bin/sh", "-c", record.at("rerun_line")}, environment, root.path().string());
  ASSERT_EQ(again.exitCode, 0) << record.at("rerun_line") << ": " << again.err;
  EXPECT_EQ(AttributeValues(outputs / "r\xe9sultat.shp"), values);
  // The rerun words, URIs and all, name the same files to quaro.
  std::vector<std::string> rerun = record.at("rerun");
  const auto out = std::find(rerun.begin(), rerun.end(), "--out");
  ASSERT_NE(out, rerun.end());
  ASSERT_EQ(*(out + 1), outputUri);
  *(out + 1) = "file://" + outputs.string() + "/encore%20l%E0.shp";
  const ProcessResult words = RunQuaro(rerun, "/");
  ASSERT_EQ(words.exitCode, 0) << words.err;
  EXPECT_EQ(AttributeValues(outputs / "encore l\xe0.shp"), values);
}

// An installed quaro (bin/quaro beside share/quaro) finds its installation
// itself and reads the user's copy of the coefficient sets; its rerun must
// not name the installation, which would make it a private one.
TEST_F(RunRecord, RerunOfAnInstalledQuaroFindsTheInstallationAndTheUsersSetsAgain) {
  const fs::path prefix = root.path() / "usr";
  const fs::path shared = prefix / "share" / "quaro";
  fs::create_directories(prefix / "bin");
  fs::create_directories(shared / "etc");
  fs::copy_file(SourceDir() / "data" / "etc" / "isprops.xml", shared / "etc" / "isprops.xml");
  const fs::path quaro = prefix / "bin" / "quaro";
  std::error_code linked;
  fs::create_hard_link(BinDir() / "quaro", quaro, linked);  // the program finds its folder by /proc/self/exe
  if (linked) fs::copy_file(BinDir() / "quaro", quaro);
  const fs::path home = root.path() / "home";
  const fs::path runtime = root.path() / "runtime";
  fs::create_directories(home);
  fs::create_directories(runtime);
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    if (text.rfind("HOME=", 0) != 0 && text.rfind("XDG_DATA_HOME=", 0) != 0 && text.rfind("XDG_RUNTIME_DIR=", 0) != 0)
      environment.push_back(text);
  }
  environment.push_back("HOME=" + home.string());
  environment.push_back("XDG_RUNTIME_DIR=" + runtime.string());
  auto installed = [&](std::vector<std::string> arguments, const fs::path& folder) {
    arguments.insert(arguments.begin(), quaro.string());
    return RunChild(arguments, environment, folder.string());
  };

  // A set of the user's own: only in their copy of the store.
  const fs::path csv = root.path() / "nlcd.csv";
  const ChildResult exported = installed({"coefficients", "export", kSet, csv.string()}, root.path());
  ASSERT_EQ(exported.exitCode, 0) << exported.err;
  const ChildResult imported = installed({"coefficients", "import", csv.string(), "--name", "Mine"}, root.path());
  ASSERT_EQ(imported.exitCode, 0) << imported.err;
  ASSERT_TRUE(fs::exists(home / ".local" / "share" / "quaro" / "isprops.xml"));

  const ChildResult first = installed({"run", "--analysis", "data/sheds.shp", "--field", "SHED_ID", "--landcover",
                                       "data/landcov.tif", "--set", "Mine", "--coefficient", "Medium", "--out",
                                       "outputs/installed.shp", "--quiet"},
                                      root.path());
  ASSERT_EQ(first.exitCode, 0) << first.err;
  const Json record = ReadRecord(outputs / "installed.run.json");
  ASSERT_TRUE(record.contains("rerun")) << record.dump(2);
  std::vector<std::string> rerun = record.at("rerun");
  EXPECT_EQ(std::count(rerun.begin(), rerun.end(), "--install-dir"), 0) << record.at("rerun").dump();
  const auto out = std::find(rerun.begin(), rerun.end(), "--out");
  ASSERT_NE(out, rerun.end());
  ASSERT_NE(out + 1, rerun.end());
  const fs::path again = outputs / "installed_again.shp";
  *(out + 1) = again.string();

  const ChildResult second = installed(rerun, "/");
  ASSERT_EQ(second.exitCode, 0) << second.err;
  const std::vector<std::string> values = AttributeValues(outputs / "installed.shp");
  EXPECT_GT(values.size(), 5u);
  EXPECT_EQ(AttributeValues(again), values);
  // Neither run wrote into the installation.
  std::vector<std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(shared))
    entries.push_back(fs::relative(entry.path(), shared).string());
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{"etc", "etc/isprops.xml"}));
}

TEST_F(RunRecord, FailedRunWritesNoRecordAndLeavesTheEarlierOne) {
  const std::vector<std::string> common{"run", "--analysis", "data/sheds.shp", "--field", "SHED_ID", "--landcover",
                                        "data/landcov.tif", "--set", kSet, "--coefficient", "Medium",
                                        "--install-dir", "install", "--quiet"};
  // Class 99 has no coefficient in the set: the run stops in its scenario step.
  auto failing = common;
  failing.insert(failing.end(), {"--scenario", "data/newdev.shp=99", "--out", "outputs/fresh.shp"});
  const ProcessResult failed = RunQuaro(failing, root.path().string());
  ASSERT_EQ(failed.exitCode, 1) << failed.err;
  EXPECT_FALSE(fs::exists(outputs / "fresh.run.json"));
  EXPECT_TRUE(fs::is_empty(outputs));

  auto working = common;
  working.insert(working.end(), {"--out", "outputs/kept.shp"});
  ASSERT_EQ(RunQuaro(working, root.path().string()).exitCode, 0);
  const std::string before = ReadFile(outputs / "kept.run.json");
  failing.back() = "outputs/kept.shp";
  ASSERT_EQ(RunQuaro(failing, root.path().string()).exitCode, 1);
  EXPECT_EQ(ReadFile(outputs / "kept.run.json"), before);
}

}  // namespace
}  // namespace quaro::test
