#pragma once

// Where the library lies: its file and the folder that holds it (the
// installation folder, with etc/, help/, temp/ and output/).

#include <filesystem>

namespace quaro::ext {

std::filesystem::path LibraryFilePath();
std::filesystem::path InstallationFolder();

}  // namespace quaro::ext
