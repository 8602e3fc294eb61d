#pragma once

#include <filesystem>
#include <string>

namespace quaro::test {

// The repository's own folders, as the build saw them.
std::filesystem::path SourceDir();
std::filesystem::path BinDir();
std::filesystem::path InstallDir();

// Whole content of a file, bytes as they are.
std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& content);

// True when the tests run as root: permission tricks don't stop root from
// writing, so tests of read-only folders skip themselves then.
bool RunningAsRoot();

}  // namespace quaro::test
