#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "support/child_process.h"

namespace quaro::test {

// The repository's own folders, as the build saw them.
std::filesystem::path SourceDir();
std::filesystem::path BinDir();
std::filesystem::path InstallDir();

// Whole content of a file, bytes as they are.
std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& content);
// Every entry of a folder, hidden ones included, with its bytes ("(folder)"
// for a folder).
std::map<std::string, std::string> FolderBytes(const std::filesystem::path& folder);

// True when the tests run as root: permission tricks don't stop root from
// writing, so tests of read-only files run themselves again as nobody then.
bool RunningAsRoot();

// Runs the current test once more in a child process of this test program
// as the unprivileged user nobody (uid and gid 65534), through setpriv:
//
//   if (RunningAsRoot()) {
//     const ChildResult child = RerunAsNobody();
//     EXPECT_EQ(child.exitCode, 0) << child.out << child.err;
//     return;
//   }
ChildResult RerunAsNobody();

}  // namespace quaro::test
