#pragma once

// Keeps two runs on one installation apart: a run holds an exclusive lock
// on a file in the work folder's "temp" for its whole span, so a second run
// is turned away before it touches anything of the first. The lock dies
// with its process, so a crashed run never blocks the next one.

#include <memory>
#include <string>

namespace quaro::engine {

inline constexpr const char* kRunLockFileName = ".quaro_run.lock";
inline constexpr const char* kAnotherRunMessage =
    "Another analysis is running on this installation. Wait until it has finished, then run the analysis again.";

class RunLock {
 public:
  // nullptr when another run holds the lock (or the folder can't hold one).
  static std::unique_ptr<RunLock> TryAcquire(const std::string& tempFolder);
  // The same on a lock file of that path.
  static std::unique_ptr<RunLock> TryAcquireFile(const std::string& path);

  ~RunLock();  // removes the file, then lets go of the lock
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;

  const std::string& Path() const { return path_; }

 private:
  struct Key {};

 public:
  RunLock(Key, std::string path, int descriptor) : path_(std::move(path)), descriptor_(descriptor) {}

 private:

  std::string path_;
  int descriptor_;
};

}  // namespace quaro::engine
