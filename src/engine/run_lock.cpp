#include "engine/run_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace quaro::engine {

std::unique_ptr<RunLock> RunLock::TryAcquire(const std::string& tempFolder) {
  return TryAcquireFile((std::filesystem::path(tempFolder) / kRunLockFileName).string());
}

std::unique_ptr<RunLock> RunLock::TryAcquireFile(const std::string& path) {
  // A few attempts: the file we locked may have been removed by the run
  // that just ended, in which case the lock guards nothing.
  for (int attempt = 0; attempt < 3; ++attempt) {
    int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (descriptor < 0) return nullptr;
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
      ::close(descriptor);
      return nullptr;
    }
    struct stat opened {};
    struct stat named {};
    if (::fstat(descriptor, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 && opened.st_ino == named.st_ino &&
        opened.st_dev == named.st_dev) {
      return std::make_unique<RunLock>(Key{}, path, descriptor);
    }
    ::close(descriptor);
  }
  return nullptr;
}

RunLock::~RunLock() {
  ::unlink(path_.c_str());
  ::flock(descriptor_, LOCK_UN);
  ::close(descriptor_);
}

}  // namespace quaro::engine
