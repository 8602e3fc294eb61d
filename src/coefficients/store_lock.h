#pragma once

// A change to the store reads it, changes the document and renames a new
// file over it. Two programs doing that at once each see the store they
// read and the later rename drops the other's change, so every change holds
// the lock file beside the store (".isprops.xml.lock") from its read, or
// from its check that the store is still what it read, to its rename. The
// lock is the system's (flock): it goes with the program that held it,
// however that program ends.

#include <chrono>
#include <filesystem>

namespace quaro::coefficients {

// How long a change waits for another program's: far longer than any save
// takes, short enough that a program stuck holding the lock is named.
inline constexpr std::chrono::milliseconds kStoreLockPatience{15000};

// The lock file of the store at `store` (a link followed: the lock lies
// beside the file that is replaced).
std::filesystem::path StoreLockPath(const std::filesystem::path& store);

class StoreLock {
 public:
  // Waits for the lock up to `patience`, then raises quaro::Error naming
  // the store and its lock file. A folder in which no lock file can be made
  // (read-only, or missing) takes no lock: no store there can be replaced
  // either, so the save that follows fails with its own reason.
  explicit StoreLock(const std::filesystem::path& store, std::chrono::milliseconds patience = kStoreLockPatience);
  ~StoreLock();
  StoreLock(StoreLock&& other) noexcept;
  StoreLock& operator=(StoreLock&& other) noexcept;
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace quaro::coefficients
