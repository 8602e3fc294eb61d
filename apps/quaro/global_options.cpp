/*
 * Settles which installation a command uses; a folder given by option wins over the program's own
 * and counts as Private.
 */
#include "global_options.h"

namespace quaro::cli {

Installation FindInstallation(const GlobalOptions& options) {
  if (!options.installDir.empty()) return {options.installDir, InstallationKind::Private};
  return InstallationOfProgram(ProgramFolder());
}

std::filesystem::path InstallationFolder(const GlobalOptions& options) { return FindInstallation(options).folder; }

}  // namespace quaro::cli
