#include "coefficients/replace_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <system_error>

#include "util/error.h"

namespace quaro::coefficients {
namespace {

[[noreturn]] void RaiseFromErrno(int code, const std::string& what, const std::filesystem::path& path) {
  std::int32_t number = errc::kPathFileAccess;
  std::string text = "Path/File access error";
  switch (code) {
    case EACCES:
    case EPERM:
    case EROFS:
      number = errc::kPermissionDenied;
      text = "Permission denied";
      break;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
      number = errc::kDiskFull;
      text = "Disk full";
      break;
    case ENOENT:
    case ENOTDIR:
      number = errc::kPathNotFound;
      text = "Path not found";
      break;
    default:
      break;
  }
  throw Error(number, kErrorSource, text + " (" + what + " '" + path.string() + "': " + std::strerror(code) + ")");
}

// mkostemp puts six letters and digits in place of the X's.
constexpr std::string_view kRandomPart = "XXXXXX";

std::string TemporaryPrefix(const std::filesystem::path& target) { return "." + target.filename().string() + "."; }

// The temporary file until it has been renamed into place. It stays locked
// while it lives, so that a later save can tell it from one a killed save
// left behind (the lock goes with the process that held it).
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::filesystem::path& target) {
    std::string pattern = (target.parent_path() / (TemporaryPrefix(target) + std::string(kRandomPart))).string();
    fd_ = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0) RaiseFromErrno(errno, "cannot create a file beside", target);
    path_ = pattern;
    flock(fd_, LOCK_EX | LOCK_NB);
  }
  ~TemporaryFile() {
    if (!path_.empty()) unlink(path_.c_str());
    if (fd_ >= 0) close(fd_);
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  int fd() const { return fd_; }
  const std::filesystem::path& path() const { return path_; }
  void Release() { path_.clear(); }

 private:
  int fd_ = -1;
  std::filesystem::path path_;
};

bool IsTemporaryName(const std::string& name, const std::string& prefix) {
  if (name.size() != prefix.size() + kRandomPart.size() || name.compare(0, prefix.size(), prefix) != 0)
    return false;
  for (std::size_t i = prefix.size(); i < name.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

// A save killed between creating its temporary file and renaming it leaves
// the file for ever. One whose lock is free belongs to no living save;
// an empty one may still be in the instant before its save locks it, so it
// is left until it is a minute old.
void RemoveAbandonedTemporaries(const std::filesystem::path& target) {
  const std::string prefix = TemporaryPrefix(target);
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(target.parent_path(), ignored)) {
    if (!IsTemporaryName(entry.path().filename().string(), prefix)) continue;
    int fd = open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat info {};
    bool abandoned = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                     (info.st_size > 0 || std::time(nullptr) - info.st_mtime > 60);
    if (abandoned) unlink(entry.path().c_str());
    close(fd);
  }
}

void WriteAll(int fd, std::string_view content, const std::filesystem::path& path) {
  while (!content.empty()) {
    ssize_t written = write(fd, content.data(), content.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      RaiseFromErrno(errno, "cannot write", path);
    }
    content.remove_prefix(static_cast<std::size_t>(written));
  }
}

// The rename itself must reach the disk too; a folder that can't be opened
// or flushed leaves the new file in place all the same.
void SyncFolder(const std::filesystem::path& folder) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

std::optional<FileVersion> ReplaceFileContent(const std::filesystem::path& target, std::string_view content,
                                              const BeforeReplace& beforeReplace) {
  std::filesystem::path absolute = target.is_absolute() ? target : std::filesystem::absolute(target);
  // A store that links elsewhere is replaced where it lives; the link stays.
  std::error_code notALink;
  if (std::filesystem::is_symlink(absolute, notALink)) {
    std::error_code unresolved;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(absolute, unresolved);
    if (!unresolved) absolute = resolved;
  }
  struct stat old {};
  const bool exists = stat(absolute.c_str(), &old) == 0;
  // The rename would replace a read-only file as easily as any other: the
  // folder's permission decides it, not the file's.
  if (exists && S_ISREG(old.st_mode) && faccessat(AT_FDCWD, absolute.c_str(), W_OK, AT_EACCESS) != 0)
    RaiseFromErrno(errno, "cannot write", absolute);
  RemoveAbandonedTemporaries(absolute);
  TemporaryFile temporary(absolute);
  mode_t mode = exists && S_ISREG(old.st_mode) ? (old.st_mode & 07777) : 0644;
  if (fchmod(temporary.fd(), mode) != 0) RaiseFromErrno(errno, "cannot write", temporary.path());
  WriteAll(temporary.fd(), content, absolute);
  if (fsync(temporary.fd()) != 0) RaiseFromErrno(errno, "cannot write", absolute);
  struct stat written {};
  if (fstat(temporary.fd(), &written) != 0) RaiseFromErrno(errno, "cannot write", temporary.path());
  if (beforeReplace && !beforeReplace(absolute)) return std::nullopt;
  // The file stays open, and locked, until it has its final name.
  if (rename(temporary.path().c_str(), absolute.c_str()) != 0) RaiseFromErrno(errno, "cannot replace", absolute);
  temporary.Release();
  SyncFolder(absolute.parent_path());
  return FileVersion{static_cast<std::uintmax_t>(written.st_size),
                     static_cast<std::int64_t>(written.st_mtim.tv_sec) * 1'000'000'000 + written.st_mtim.tv_nsec};
}

}  // namespace quaro::coefficients
