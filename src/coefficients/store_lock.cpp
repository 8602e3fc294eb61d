/*
 * Keeps programs from changing one store at the same time, through an exclusive flock on a file
 * beside it. The constructor opens or creates that file and polls for the lock; the open
 * descriptor carries the lock, and closing it in the destructor gives it up. The lock file itself
 * stays on disk. An fd_ of -1 means that nothing is held.
 */
#include "coefficients/store_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>

#include "util/error.h"

namespace quaro::coefficients {
namespace {

namespace fs = std::filesystem;

constexpr std::chrono::milliseconds kPoll{5};

// No store in such a folder can be replaced by this program.
bool FolderTakesNoFiles(int code) {
  return code == EACCES || code == EPERM || code == EROFS || code == ENOENT || code == ENOTDIR;
}

[[noreturn]] void Raise(const fs::path& store, const std::string& why) {
  throw Error(errc::kPathFileAccess, kErrorSource,
              "Path/File access error (the coefficient store '" + store.string() + "' " + why + ")");
}

// Another user's lock file may be read-only to this one; a shared lock
// file locks as well through a descriptor opened for reading.
int OpenLockFile(const fs::path& lock) {
  int fd = open(lock.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0 && errno == EACCES) fd = open(lock.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  return fd;
}

}  // namespace

fs::path StoreLockPath(const fs::path& store) {
  std::error_code unresolved;
  // Two paths to one store, say a link and its target, must give the same lock file.
  // weakly_canonical also takes a store that doesn't exist yet.
  fs::path resolved = fs::weakly_canonical(fs::absolute(store, unresolved), unresolved);
  if (unresolved || resolved.empty()) resolved = store;
  return resolved.parent_path() / ("." + resolved.filename().string() + ".lock");
}

StoreLock::StoreLock(const fs::path& store, std::chrono::milliseconds patience) {
  const fs::path lock = StoreLockPath(store);
  fd_ = OpenLockFile(lock);
  if (fd_ < 0) {
    if (FolderTakesNoFiles(errno)) return;
    Raise(store, "can't be locked: '" + lock.string() + "': " + std::strerror(errno));
  }
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    // Kept at once, since the close below may change errno.
    const int code = errno;
    if (code == EINTR) continue;
    // The lock is tried before the clock is looked at, so even a patience of zero gets one
    // attempt.
    if (code != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
      close(fd_);
      fd_ = -1;
      if (code != EWOULDBLOCK) Raise(store, "can't be locked: '" + lock.string() + "': " + std::strerror(code));
      Raise(store, "is being changed by another program, which holds its lock file '" + lock.string() +
                       "'; try again once it has finished");
    }
    std::this_thread::sleep_for(kPoll);
  }
}

StoreLock::~StoreLock() {
  if (fd_ >= 0) close(fd_);
}

// The source must give up the descriptor, or two destructors would close it.
StoreLock::StoreLock(StoreLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

StoreLock& StoreLock::operator=(StoreLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

}  // namespace quaro::coefficients
