#include "extension/installation_folder.h"

#include <dlfcn.h>

#include "util/error.h"

namespace quaro::ext {
namespace {

// An object of this library, whose address the loader maps to its file.
const char kAnchor = 0;

}  // namespace

std::filesystem::path LibraryFilePath() {
  Dl_info info{};
  if (dladdr(&kAnchor, &info) == 0 || info.dli_fname == nullptr || *info.dli_fname == '\0')
    throw Error(errc::kFileNotFound, kErrorSource, "The file of the quaro_ext library could not be found");
  return std::filesystem::absolute(info.dli_fname).lexically_normal();
}

Installation LibraryInstallation() { return InstallationOfLibrary(LibraryFilePath().parent_path()); }

std::filesystem::path InstallationFolder() { return LibraryInstallation().folder; }

}  // namespace quaro::ext
