#pragma once

// Where the library lies: its file, and its installation: the folder that
// holds it in a build tree (with etc/, help/, temp/ and output/), the
// installed data folder (share/quaro) once installed.

#include <filesystem>

#include "util/installation_layout.h"

namespace quaro::ext {

std::filesystem::path LibraryFilePath();
Installation LibraryInstallation();
std::filesystem::path InstallationFolder();

}  // namespace quaro::ext
