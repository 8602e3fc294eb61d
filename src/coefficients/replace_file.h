#pragma once

// Replacing a file's whole content so that no failure leaves it half written (the store, exports).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

namespace quaro::coefficients {

// The size and modification time of a file as written.
struct FileVersion {
  std::uintmax_t size = 0;
  std::int64_t modifiedNs = 0;  // since the epoch
};

// Told the target's real path once the new content is safely on disk, just
// before it is swapped in; false keeps the old file and drops the new one.
using BeforeReplace = std::function<bool(const std::filesystem::path& target)>;

// Replaces the whole content of `target`: writes a temporary file in the
// same folder, flushes it to disk and renames it over the old file, so a
// failure at any point (read-only folder, full disk) leaves the old file as
// it was. A file that is itself read-only is refused, not replaced. A new
// file gets the permissions of the one it replaces; a symbolic link is
// followed and stays a link. Temporary files that an earlier, killed
// replacement left beside the target are removed first. Returns the new
// file's version, or nothing when `beforeReplace` said no. Raises
// quaro::Error (permission denied, disk full, path not found, path/file
// access error) with the path in the description.
std::optional<FileVersion> ReplaceFileContent(const std::filesystem::path& target, std::string_view content,
                                              const BeforeReplace& beforeReplace = {});

}  // namespace quaro::coefficients
