#pragma once

// What `quaro coefficients` does, one function per action. Each returns the
// exit status: 0 done, 1 failed (the reason is on the error stream).

#include <filesystem>
#include <ostream>
#include <string>

namespace quaro::cli {

struct ConsoleStreams {
  std::ostream& out;
  std::ostream& err;
};

int ListSets(const std::filesystem::path& store, ConsoleStreams io);
int ShowSet(const std::filesystem::path& store, const std::string& name, ConsoleStreams io);
int ExportSet(const std::filesystem::path& store, const std::string& name, const std::filesystem::path& file,
              bool overwrite, ConsoleStreams io);
int ImportSet(const std::filesystem::path& store, const std::filesystem::path& file, const std::string& name,
              ConsoleStreams io);
int MergeSets(const std::filesystem::path& store, const std::filesystem::path& file, ConsoleStreams io);

}  // namespace quaro::cli
