#pragma once

// Emptying the run's temporary folder without ever reaching outside it.

#include <set>
#include <string>

namespace quaro::engine {

// True when folder is a real directory, not a link to one.
bool IsPlainFolder(const std::string& folder);

// Removes every entry of folder except those named in keep. A link is
// removed itself, never followed; subfolders go with their contents.
// Raises quaro::Error when folder is a link or an entry can't be removed.
void EmptyFolder(const std::string& folder, const std::set<std::string>& keep);

}  // namespace quaro::engine
