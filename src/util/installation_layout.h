#pragma once

// Where the programs and the extension library find the installation
// folder (etc/isprops.xml, help/, sample/). Installed, it is the data
// folder beside their own (../share/quaro from bin/), shared by every user
// and not theirs to write; in a build tree it is lib/quaro, which holds the
// library and a copy of data/, and belongs to the developer.

#include <filesystem>

namespace quaro {

enum class InstallationKind {
  Shared,   // an installed layout: read only, each user's state kept elsewhere
  Private,  // a build tree, or a folder named on the command line: written in place
};

struct Installation {
  std::filesystem::path folder;
  InstallationKind kind = InstallationKind::Private;
};

// The folder of the running program (/proc/self/exe); empty when unknown.
std::filesystem::path ProgramFolder();

// The installation of a program in programFolder, or of the extension
// library in libraryFolder: the installed layout when its data folder holds
// the store, else the build tree's folder as before.
Installation InstallationOfProgram(const std::filesystem::path& programFolder);
Installation InstallationOfLibrary(const std::filesystem::path& libraryFolder);

// The folder of the extension library for a program in programFolder.
std::filesystem::path ExtensionFolderOfProgram(const std::filesystem::path& programFolder);

}  // namespace quaro
