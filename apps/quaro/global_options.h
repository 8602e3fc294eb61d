#pragma once

// The options that every `quaro` command shares, and the installation folder they name.

#include <filesystem>
#include <string>
#include <vector>

#include "host/gdal/gdal_config_options.h"
#include "util/installation_layout.h"

namespace quaro::cli {

// Options that every command shares.
struct GlobalOptions {
  std::string installDir;  // empty: the installation beside the executable
  std::vector<std::string> arguments;  // the command line as given, argv[0] first
  host::gdal::ConfigOptions config;    // --config KEY VALUE, in order
};

// --install-dir (a private installation), or the installation of this
// executable: ../share/quaro when installed, ../lib/quaro in a build tree.
Installation FindInstallation(const GlobalOptions& options);
std::filesystem::path InstallationFolder(const GlobalOptions& options);

}  // namespace quaro::cli
