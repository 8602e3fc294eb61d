#include "engine/run_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

#include "engine/result_names.h"
#include "engine/run_lock.h"
#include "util/error.h"

namespace quaro::engine {

namespace fs = std::filesystem;

namespace {

constexpr const char* kRunPrefix = "run-";
constexpr const char* kGonePrefix = "gone-";
// A lock held for a moment by a start that is clearing a dead run's folder
// is waited for; one held longer is a live run's.
constexpr int kBusyTries = 10;
constexpr auto kBusyWait = std::chrono::milliseconds(20);
constexpr int kTries = 40;

[[noreturn]] void Raise(const std::string& what, const fs::path& path, int number) {
  throw Error(errc::kPathFileAccess, kErrorSource,
              "Path/File access error: " + what + " " + path.string() + " (" + std::strerror(number) + ")");
}

void PrepareBase(const fs::path& base) {
  std::error_code error;
  fs::create_directories(base.parent_path(), error);
  if (::mkdir(base.c_str(), 0700) != 0 && errno != EEXIST) Raise("the work folder", base, errno);
  struct stat info {};
  if (::lstat(base.c_str(), &info) != 0) Raise("the work folder", base, errno);
  if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
    throw Error(errc::kPermissionDenied, kErrorSource,
                "Permission denied: the work folder " + base.string() +
                    " is not a folder of your own; remove it or set XDG_RUNTIME_DIR to a folder of yours");
  }
}

// The lock of `folder`'s file, taken without waiting: Busy when another
// holds it, Gone when the file went meanwhile. Only a descriptor whose file
// still has its name counts: a folder removed in between guards nothing.
enum class Take { Taken, Busy, Gone };
Take TakeLock(const fs::path& folder, int& descriptor) {
  const fs::path lock = folder / kRunLockFileName;
  descriptor = ::open(lock.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (descriptor < 0) {
    if (errno == ENOENT) return Take::Gone;
    Raise("the lock file", lock, errno);
  }
  if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
    ::close(descriptor);
    return Take::Busy;
  }
  struct stat opened {};
  struct stat named {};
  if (::fstat(descriptor, &opened) == 0 && ::lstat(lock.c_str(), &named) == 0 && opened.st_ino == named.st_ino &&
      opened.st_dev == named.st_dev) {
    return Take::Taken;
  }
  ::close(descriptor);
  return Take::Gone;
}

// Moves a dead run's folder aside under its lock, so that a start of the
// same output never sees it half removed, then removes it.
void SweepDeadRuns(const fs::path& base, const std::string& own) {
  std::error_code error;
  int moved = 0;
  for (fs::directory_iterator entry(base, error), end; !error && entry != end; entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (name.rfind(kGonePrefix, 0) == 0) {
      std::error_code ignored;
      fs::remove_all(entry->path(), ignored);
      continue;
    }
    std::error_code kind;
    if (name == own || name.rfind(kRunPrefix, 0) != 0 || entry->is_symlink(kind) || !entry->is_directory(kind)) {
      continue;
    }
    int descriptor = -1;
    try {
      if (TakeLock(entry->path(), descriptor) != Take::Taken) continue;
    } catch (const Error&) {
      continue;  // a folder this user can't clear is left as it is
    }
    const fs::path gone =
        base / (std::string(kGonePrefix) + std::to_string(::getpid()) + "-" + std::to_string(moved++));
    std::error_code renamed;
    fs::rename(entry->path(), gone, renamed);
    ::close(descriptor);
    std::error_code ignored;
    if (!renamed) fs::remove_all(gone, ignored);
  }
}

}  // namespace

std::string DefaultRunBase(const std::function<std::string(const char* name)>& environment) {
  const fs::path runtime = environment("XDG_RUNTIME_DIR");
  std::error_code error;
  if (runtime.is_absolute() && fs::is_directory(runtime, error)) return (runtime / "quaro").string();
  fs::path temp = fs::temp_directory_path(error);
  if (error) temp = "/tmp";
  return (temp / ("quaro-" + std::to_string(::geteuid()))).string();
}

std::unique_ptr<RunFolder> RunFolder::Claim(const std::string& base, const std::string& output) {
  PrepareBase(base);
  std::error_code error;
  const fs::path absolute = fs::weakly_canonical(fs::absolute(output), error);
  const std::string name = kRunPrefix + KeyDigits(error ? fs::absolute(output).lexically_normal().string()
                                                    : absolute.string());
  SweepDeadRuns(base, name);
  const fs::path folder = fs::path(base) / name;
  int busy = 0;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) Raise("the run folder", folder, errno);
    int descriptor = -1;
    switch (TakeLock(folder, descriptor)) {
      case Take::Taken: {
        auto claimed = std::make_unique<RunFolder>(Key{}, folder.string(), descriptor);
        if (::mkdir((folder / "temp").c_str(), 0700) != 0 && errno != EEXIST) {
          Raise("the run folder", folder / "temp", errno);
        }
        return claimed;
      }
      case Take::Busy:
        if (++busy >= kBusyTries) return nullptr;
        std::this_thread::sleep_for(kBusyWait);
        break;
      case Take::Gone:
        break;
    }
  }
  return nullptr;
}

RunFolder::~RunFolder() {
  if (!keep_) {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  ::flock(descriptor_, LOCK_UN);
  ::close(descriptor_);
}

}  // namespace quaro::engine
