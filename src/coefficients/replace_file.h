#pragma once

#include <filesystem>
#include <string_view>

namespace quaro::coefficients {

// Replaces the whole content of `target`: writes a temporary file in the
// same folder, flushes it to disk and renames it over the old file, so a
// failure at any point (read-only folder, full disk) leaves the old file as
// it was. A new file gets the permissions of the one it replaces; a
// symbolic link is followed and stays a link. Raises
// quaro::Error (permission denied, disk full, path not found, path/file
// access error) with the path in the description.
void ReplaceFileContent(const std::filesystem::path& target, std::string_view content);

}  // namespace quaro::coefficients
