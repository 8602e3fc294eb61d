/*
 * Works out from the caller's own folder where the data and the extension library lie, by looking
 * at the disk. Both InstallationOf functions hand Choose an installed candidate and a build-tree
 * one; the installed one wins only if it holds the store file. The build-tree folder is the
 * fallback and is returned without a check that it exists.
 */
#include "util/installation_layout.h"

#include <system_error>

namespace quaro {

namespace fs = std::filesystem;

namespace {

// From the installed layout (GNUInstallDirs), relative to bin/ and to the
// library's folder; the build defines them.
#ifndef QUARO_DATA_FROM_BIN
#define QUARO_DATA_FROM_BIN "../share/quaro"
#endif
#ifndef QUARO_DATA_FROM_LIB
#define QUARO_DATA_FROM_LIB "../../share/quaro"
#endif
#ifndef QUARO_LIB_FROM_BIN
#define QUARO_LIB_FROM_BIN "../lib/quaro"
#endif

constexpr const char* kBuildTreeLibFromBin = "../lib/quaro";

bool HoldsStore(const fs::path& folder) {
  std::error_code error;
  // The error_code overload makes a missing or unreadable path count as false instead of throwing.
  return fs::is_regular_file(folder / "etc" / "isprops.xml", error);
}

Installation Choose(const fs::path& installed, const fs::path& buildTree) {
  // Normalizing works on the text alone: /usr/bin/../share/quaro becomes /usr/share/quaro, with no
  // symlink resolved.
  if (HoldsStore(installed)) return {installed.lexically_normal(), InstallationKind::Shared};
  return {buildTree.lexically_normal(), InstallationKind::Private};
}

}  // namespace

fs::path ProgramFolder() {
  std::error_code error;
  const fs::path executable = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::path() : executable.parent_path();
}

Installation InstallationOfProgram(const fs::path& programFolder) {
  return Choose(programFolder / QUARO_DATA_FROM_BIN, programFolder / kBuildTreeLibFromBin);
}

Installation InstallationOfLibrary(const fs::path& libraryFolder) {
  return Choose(libraryFolder / QUARO_DATA_FROM_LIB, libraryFolder);
}

fs::path ExtensionFolderOfProgram(const fs::path& programFolder) {
  std::error_code error;
  const fs::path installed = programFolder / QUARO_LIB_FROM_BIN;
  if (fs::is_directory(installed, error)) return installed.lexically_normal();
  return (programFolder / kBuildTreeLibFromBin).lexically_normal();
}

}  // namespace quaro
