#include "coefficients/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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

// The temporary file until it has been renamed into place.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::filesystem::path& target) {
    std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    fd_ = mkstemp(pattern.data());
    if (fd_ < 0) RaiseFromErrno(errno, "cannot create a file beside", target);
    path_ = pattern;
  }
  ~TemporaryFile() {
    if (fd_ >= 0) close(fd_);
    if (!path_.empty()) unlink(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  int fd() const { return fd_; }
  const std::filesystem::path& path() const { return path_; }
  void Close() {
    int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0) RaiseFromErrno(errno, "cannot write", path_);
  }
  void Release() { path_.clear(); }

 private:
  int fd_ = -1;
  std::filesystem::path path_;
};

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
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

void ReplaceFileContent(const std::filesystem::path& target, std::string_view content) {
  std::filesystem::path absolute = target.is_absolute() ? target : std::filesystem::absolute(target);
  // A store that links elsewhere is replaced where it lives; the link stays.
  std::error_code notALink;
  if (std::filesystem::is_symlink(absolute, notALink)) {
    std::error_code unresolved;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(absolute, unresolved);
    if (!unresolved) absolute = resolved;
  }
  TemporaryFile temporary(absolute);
  struct stat old {};
  mode_t mode = stat(absolute.c_str(), &old) == 0 && S_ISREG(old.st_mode) ? (old.st_mode & 07777) : 0644;
  if (fchmod(temporary.fd(), mode) != 0) RaiseFromErrno(errno, "cannot write", temporary.path());
  WriteAll(temporary.fd(), content, absolute);
  if (fsync(temporary.fd()) != 0) RaiseFromErrno(errno, "cannot write", absolute);
  temporary.Close();
  if (rename(temporary.path().c_str(), absolute.c_str()) != 0) RaiseFromErrno(errno, "cannot replace", absolute);
  temporary.Release();
  SyncFolder(absolute.parent_path());
}

}  // namespace quaro::coefficients
