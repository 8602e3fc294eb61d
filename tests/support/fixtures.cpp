/*
 * Gives tests the build's folders, whole-file reading and writing in binary mode, and a second run
 * of the current test without root rights. A file that cannot be opened raises a runtime_error.
 */
#include "support/fixtures.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace quaro::test {

std::filesystem::path SourceDir() { return QUARO_SOURCE_DIR; }
std::filesystem::path BinDir() { return QUARO_BIN_DIR; }
std::filesystem::path InstallDir() { return QUARO_INSTALL_DIR; }

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::map<std::string, std::string> FolderBytes(const std::filesystem::path& folder) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    // Subfolders are not entered, so a change inside one does not show in the map.
    entries[entry.path().filename().string()] = entry.is_regular_file() ? ReadFile(entry.path()) : "(folder)";
  }
  return entries;
}

void WriteFile(const std::filesystem::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path.string());
  out << content;
}

bool RunningAsRoot() { return geteuid() == 0; }

ChildResult RerunAsNobody() {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  // The filter selects just the current test. The child reaches the same test as uid 65534, where
  // RunningAsRoot is false, so it does not start a further child.
  const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
  // Resolved here because in the child the link would first lead to setpriv.
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  ChildResult child =
      RunChild({"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--", self, filter});
  // Exit 0 is not enough: a child that skipped the test, or found none, exits 0 too.
  if (child.exitCode == 0 && child.out.find("[  PASSED  ] 1 test.") == std::string::npos) {
    child.exitCode = 1;
    child.err += "\nthe test did not run and pass as nobody";
  }
  return child;
}

}  // namespace quaro::test
