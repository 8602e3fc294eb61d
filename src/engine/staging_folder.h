#pragma once

// The file work of a staging folder, on folders held open by descriptor so
// that it reaches the very folders the run made even when a path to them
// changes: listing, locking, writing a file whole to disk, setting room
// aside, and the folders that earlier versions left.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quaro::engine {

// quaro::Error of that number (errc::kDiskFull for a full disk) telling
// what failed on `path` and the system's reason for `code`.
[[noreturn]] void RaiseFileError(std::int32_t number, const std::string& what, const std::string& path, int code);

// The entries of a folder held open, "." and ".." left out.
std::vector<std::string> FolderEntries(int folder);

// The folder of that name in `parent`, made when missing, opened and
// locked; -1 when a living process holds its lock. Only a folder that still
// has its name counts: one removed meanwhile (by the run that just ended)
// guards nothing. Raises quaro::Error naming `parentPath` when it can't be
// made or opened.
int OpenLockedFolder(int parent, const std::string& name, const std::string& parentPath);

// A file's whole content; nullopt when it can't be opened.
std::optional<std::string> ReadFileAt(int folder, const char* name);

// Writes the file anew and on to the disk, the folder's entry too; on
// failure the file goes and quaro::Error names `folderPath`.
void WriteFileAt(int folder, const char* name, const std::string& text, const std::string& folderPath);

// A file's data on disk: 0, or the system's error.
int FlushFileAt(int folder, const std::string& name);

// Makes the file `bytes` longer with room the disk gives now. Raises
// quaro::Error (errc::kDiskFull when the disk lacks it) naming `folderPath`.
void ReserveRoomAt(int folder, const char* name, std::uintmax_t bytes, const std::string& folderPath);

// Removes the staging folders (".quaro-partial-<pid>-<name>") that earlier
// versions left in `folder` and whose process is gone.
void RemoveOldStagingFolders(const std::string& folder);

}  // namespace quaro::engine
