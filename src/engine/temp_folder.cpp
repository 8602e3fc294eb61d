/*
 * Clears a folder in two passes, one that lists what is to go and one that deletes it, with each
 * entry judged by its own status and not by what a link points to. EmptyFolder starts with
 * IsPlainFolder and throws if that fails.
 */
#include "engine/temp_folder.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "util/error.h"

namespace quaro::engine {

namespace fs = std::filesystem;

bool IsPlainFolder(const std::string& folder) {
  std::error_code error;
  return fs::symlink_status(folder, error).type() == fs::file_type::directory;
}

void EmptyFolder(const std::string& folder, const std::set<std::string>& keep) {
  if (!IsPlainFolder(folder)) {
    throw Error(errc::kPathNotFound, kErrorSource, "Not a folder of its own: " + folder);
  }
  // Listed first, so that nothing is deleted while the directory iterator still walks the folder.
  std::vector<fs::path> entries;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    if (!keep.count(entry.path().filename().string())) entries.push_back(entry.path());
  }
  for (const fs::path& entry : entries) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(entry, error);
    if (status.type() == fs::file_type::directory) {
      // Let a read-only subfolder give up its entries.
      for (auto it = fs::recursive_directory_iterator(entry, error); !error && it != fs::recursive_directory_iterator();
           it.increment(error)) {
        // Changing permissions follows a link, so links are left out here; otherwise a folder
        // outside this one could get the new mode.
        if (it->is_directory(error) && !it->is_symlink(error)) {
          fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
        }
      }
      fs::permissions(entry, fs::perms::owner_all, fs::perm_options::add, error);
      fs::remove_all(entry, error);
    } else {
      fs::remove(entry, error);
    }
    if (error) throw Error(errc::kPermissionDenied, kErrorSource, "Permission denied: " + entry.string());
  }
}

}  // namespace quaro::engine
