#include "support/fixtures.h"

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

void WriteFile(const std::filesystem::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path.string());
  out << content;
}

bool RunningAsRoot() { return geteuid() == 0; }

}  // namespace quaro::test
