/*
 * These functions work relative to a folder descriptor that the caller opened and keeps, and they
 * close only the descriptors they open themselves. OpenLockedFolder supplies such a descriptor,
 * and its lock lasts as long as that stays open. Failures to make, write or reserve go through
 * RaiseFileError, while listing, reading and flushing report through their return values.
 * RemoveOldStagingFolders stands apart: it works by path and judges a folder by the process number
 * in its name.
 */
#include "engine/staging_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "util/error.h"

namespace quaro::engine {

namespace fs = std::filesystem;

namespace {

constexpr const char* kOldStagingPrefix = ".quaro-partial-";

// The process that made an old staging folder, from its name; 0 when the
// name isn't one of those.
pid_t OldOwnerOf(const std::string& name) {
  // For ".quaro-partial-4711-out" the rest is "4711-out", the dash is at 4 and the result is 4711.
  // A rest without a dash, or starting with one, gives 0.
  if (name.rfind(kOldStagingPrefix, 0) != 0) return 0;
  const std::string rest = name.substr(std::char_traits<char>::length(kOldStagingPrefix));
  const auto dash = rest.find('-');
  if (dash == 0 || dash == std::string::npos) return 0;
  pid_t pid = 0;
  for (std::size_t i = 0; i < dash; ++i) {
    // The bound is tested before multiplying: from at most 100,000,000 the next step reaches at
    // most 1,000,000,009, which still fits a 32-bit pid_t.
    if (rest[i] < '0' || rest[i] > '9' || pid > 100'000'000) return 0;
    pid = pid * 10 + (rest[i] - '0');
  }
  return pid;
}

}  // namespace

void RaiseFileError(std::int32_t number, const std::string& what, const std::string& path, int code) {
  // A full disk or an exhausted quota overrides the number the caller passed, so both arrive as
  // kDiskFull.
  throw Error(code == ENOSPC || code == EDQUOT ? errc::kDiskFull : number, kErrorSource,
              what + " (" + path + ": " + std::strerror(code) + ")");
}

std::vector<std::string> FolderEntries(int folder) {
  std::vector<std::string> names;
  // closedir closes the descriptor it was given, so the listing gets a duplicate and the caller's
  // stays open, with its lock. The duplicate shares the read position, hence the rewind before
  // reading; otherwise a second listing would start where the last one ended.
  const int copy = ::dup(folder);
  if (copy < 0) return names;
  DIR* listing = ::fdopendir(copy);
  if (!listing) {
    ::close(copy);
    return names;
  }
  ::rewinddir(listing);
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(listing);
  return names;
}

int OpenLockedFolder(int parent, const std::string& name, const std::string& parentPath) {
  const std::string cannot = "Path/File access error: can't write in the output folder";
  // Another run may remove the folder between two of these calls, so the sequence starts over,
  // five times at most. After that the answer is -1, the same as for a held lock.
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (::mkdirat(parent, name.c_str(), 0755) != 0 && errno != EEXIST) {
      RaiseFileError(errc::kPathFileAccess, cannot, parentPath, errno);
    }
    // O_NOFOLLOW makes a symbolic link under that name an error instead of leading the run into
    // another folder.
    const int folder = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) {
      if (errno == ENOENT) continue;
      RaiseFileError(errc::kPathFileAccess, cannot, parentPath, errno);
    }
    if (::flock(folder, LOCK_EX | LOCK_NB) != 0) {
      ::close(folder);
      return -1;
    }
    // The lock belongs to the opened folder, not to its name. If the previous holder removed it
    // before the lock was gained, the name is gone or leads to a new folder, so device and inode
    // are compared.
    struct stat opened {};
    struct stat named {};
    if (::fstat(folder, &opened) == 0 && ::fstatat(parent, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        opened.st_ino == named.st_ino && opened.st_dev == named.st_dev) {
      return folder;
    }
    ::close(folder);
  }
  return -1;
}

std::optional<std::string> ReadFileAt(int folder, const char* name) {
  const int descriptor = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor < 0) return std::nullopt;
  std::string text;
  char buffer[1 << 14];
  for (ssize_t count; (count = ::read(descriptor, buffer, sizeof buffer)) != 0;) {
    if (count < 0) {
      if (errno == EINTR) continue;
      break;
    }
    text.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(descriptor);
  return text;
}

void WriteFileAt(int folder, const char* name, const std::string& text, const std::string& folderPath) {
  const std::string cannot = "The result could not be put in place";
  const int descriptor = ::openat(folder, name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (descriptor < 0) RaiseFileError(errc::kPathFileAccess, cannot, folderPath, errno);
  std::string_view rest = text;
  int failure = 0;
  while (!rest.empty() && failure == 0) {
    const ssize_t count = ::write(descriptor, rest.data(), rest.size());
    // An interrupted write leaves failure at 0 and is tried again; a short write only moves rest
    // forward.
    if (count < 0 && errno != EINTR) failure = errno;
    if (count > 0) rest.remove_prefix(static_cast<std::size_t>(count));
  }
  if (failure == 0 && ::fsync(descriptor) != 0) failure = errno;
  ::close(descriptor);
  // The file's own flush doesn't cover its name in the folder, so the folder is flushed as well.
  if (failure == 0 && ::fsync(folder) != 0) failure = errno;
  if (failure != 0) {
    ::unlinkat(folder, name, 0);
    RaiseFileError(errc::kPathFileAccess, cannot, folderPath, failure);
  }
}

int FlushFileAt(int folder, const std::string& name) {
  const int descriptor = ::openat(folder, name.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return errno;
  const int flushed = ::fsync(descriptor) == 0 ? 0 : errno;
  ::close(descriptor);
  return flushed;
}

void ReserveRoomAt(int folder, const char* name, std::uintmax_t bytes, const std::string& folderPath) {
  const int descriptor = ::openat(folder, name, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (descriptor < 0) RaiseFileError(errc::kPathFileAccess, "The result can't be staged", folderPath, errno);
  struct stat info {};
  // The room is added behind what the file already holds, so existing content isn't overwritten.
  const off_t from = ::fstat(descriptor, &info) == 0 ? info.st_size : 0;
  const off_t size = from + static_cast<off_t>(bytes);
  // posix_fallocate returns its error instead of setting errno.
  int reserved = ::posix_fallocate(descriptor, from, static_cast<off_t>(bytes));
  if (reserved == EOPNOTSUPP || reserved == EINVAL) {
    // A file system that can't allocate ahead gets the bytes written.
    const std::vector<char> zeros(1 << 16, 0);
    reserved = 0;
    // Written in blocks of 65,536 bytes, the last one shorter: 100,000 bytes take one full block
    // and one of 34,464.
    for (off_t done = from; done < size && reserved == 0; done += static_cast<off_t>(zeros.size())) {
      const std::size_t count = static_cast<std::size_t>(std::min<off_t>(size - done, zeros.size()));
      if (::pwrite(descriptor, zeros.data(), count, done) < 0) reserved = errno;
    }
    if (reserved == 0 && ::fsync(descriptor) != 0) reserved = errno;
  }
  ::close(descriptor);
  if (reserved != 0) {
    RaiseFileError(errc::kPathFileAccess,
                   "The result can't be put in place: the disk holding the output folder lacks the room it takes",
                   folderPath, reserved);
  }
}

void RemoveOldStagingFolders(const std::string& folder) {
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const pid_t owner = OldOwnerOf(it->path().filename().string());
    // Signal 0 only asks whether the process exists. ESRCH alone proves it gone; EPERM, for one,
    // means it lives under another user, so its folder stays.
    if (owner == 0 || owner == ::getpid() || ::kill(owner, 0) == 0 || errno != ESRCH) continue;
    std::error_code ignored;
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) fs::remove_all(it->path(), ignored);
  }
}

}  // namespace quaro::engine
