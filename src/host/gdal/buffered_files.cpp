/*
 * Gives GDAL a file system prefix whose files are plain disk files written through a large memory
 * buffer. The first request for the prefix installs the callback table; the callbacks strip the
 * prefix from names, and Open hands GDAL a BufferedFile that the later calls work on. A registry
 * shared by all files, guarded by one mutex, holds the logical sizes that Stat reports and the
 * first write failure of each folder. As buffered bytes may fail to reach the disk as late as
 * Close, a caller learns the full outcome from TakeBufferedWriteFailure only after closing its
 * files.
 */
#include "host/gdal/buffered_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <cpl_vsi.h>

#include "util/error.h"

namespace quaro::host::gdal {

namespace {

constexpr std::size_t kBufferBytes = 8u << 20;

// A folder as failures are filed under it: absolute, so that a folder named
// relative to the working folder finds what was filed under its full path.
std::string FolderKey(const std::filesystem::path& folder) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(folder, error);
  std::filesystem::path normal = (error ? folder : absolute).lexically_normal();
  // A trailing slash leaves an empty file name: "/data/out/" becomes "/data/out", the key under
  // which a failure of "/data/out/a.tif" is filed. The root keeps its slash.
  if (!normal.has_filename() && normal.has_parent_path() && normal != normal.root_path()) normal = normal.parent_path();
  return normal.string();
}

// What the handler keeps between calls: the open files' logical sizes
// (a stat sees what is still in a buffer) and the failures not yet taken.
struct Registry {
  std::mutex mutex;
  std::map<std::string, std::uint64_t> openSizes;
  std::map<std::string, std::string> failures;  // folder -> first failure

  void Fail(const std::string& path, int error) {
    std::lock_guard lock(mutex);
    // emplace leaves an existing entry alone, so later failures in the folder don't replace the
    // first.
    failures.emplace(FolderKey(std::filesystem::path(path).parent_path()), path + ": " + std::strerror(error));
  }
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

// The path on disk: GDAL hands the name with or without the prefix.
std::string DiskPath(const char* name) {
  const std::string& prefix = BufferedFilesPrefix();
  std::string path(name);
  if (path.compare(0, prefix.size(), prefix) == 0) path = path.substr(prefix.size());
  // The prefix has no closing slash, so "/vsiquarobuffered/data/a.tif" leaves "/data/a.tif"; a
  // remainder without a leading slash gets one.
  return path.empty() || path.front() != '/' ? "/" + path : path;
}


// One descriptor with its own position and size, and at most one run of unwritten bytes: the first
// length_ bytes of buffer_, bound for offset start_. Disk access names its offsets through pread
// and pwrite, so the descriptor's own offset plays no part.
class BufferedFile {
 public:
  BufferedFile(int fd, std::string path, std::uint64_t size) : fd_(fd), path_(std::move(path)), size_(size) {
    Publish();
  }
  ~BufferedFile() { Close(); }
  BufferedFile(const BufferedFile&) = delete;
  BufferedFile& operator=(const BufferedFile&) = delete;

  std::uint64_t Tell() const { return position_; }
  bool Eof() const { return eof_; }

  int Seek(vsi_l_offset offset, int whence) {
    if (whence == SEEK_SET) {
      position_ = offset;
    } else if (whence == SEEK_CUR) {
      position_ += offset;
    } else if (whence == SEEK_END) {
      // size_ counts buffered bytes too, so no flush is needed to find the end.
      position_ = size_ + offset;
    } else {
      errno = EINVAL;
      return -1;
    }
    eof_ = false;
    return 0;
  }

  std::size_t Write(const void* data, std::size_t size, std::size_t count) {
    // failed_ is never cleared: after one failed write, the file refuses all further ones.
    if (failed_ || size == 0) return 0;
    const std::size_t bytes = size * count;
    // GDAL writes nothing from no buffer at times.
    if (bytes == 0) return count;
    // A write joins the run if it starts inside it or right at its end and still fits. With start_
    // 1000 and length_ 200, 50 bytes at 1200 extend the run to 250, and 50 at 1100 overwrite part
    // of it; a write at 1201 would leave a gap, so the run is flushed first.
    const bool joins = length_ > 0 && position_ >= start_ && position_ <= start_ + length_ &&
                       position_ - start_ + bytes <= kBufferBytes;
    if (!joins) {
      if (!Flush()) return 0;
      if (bytes >= kBufferBytes) {
        if (!WriteOut(static_cast<const char*>(data), bytes, position_)) return 0;
        Advance(bytes);
        return count;
      }
      // Allocated on the first write that needs it, so a file that is only read costs no buffer.
      if (buffer_.empty()) buffer_.resize(kBufferBytes);
      start_ = position_;
    }
    const std::size_t at = static_cast<std::size_t>(position_ - start_);
    std::memcpy(buffer_.data() + at, data, bytes);
    length_ = std::max(length_, at + bytes);
    Advance(bytes);
    return count;
  }

  std::size_t Read(void* data, std::size_t size, std::size_t count) {
    // Buffered bytes have to be on disk before pread can return them.
    if (size == 0 || !Flush()) return 0;
    const std::size_t bytes = size * count;
    std::size_t done = 0;
    while (done < bytes) {
      const ssize_t got = ::pread(fd_, static_cast<char*>(data) + done, bytes - done,
                                  static_cast<off_t>(position_ + done));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      done += static_cast<std::size_t>(got);
    }
    position_ += done;
    if (done < bytes) eof_ = true;
    // Only whole items count: 10 bytes read with size 4 give 2, though the position moves by 10.
    return done / size;
  }

  bool Flush() {
    if (length_ == 0) return !failed_;
    const bool written = WriteOut(buffer_.data(), length_, start_);
    // The run is dropped even when writing it failed; failed_ then keeps later flushes returning
    // false. Success means that the kernel took the bytes, as there is no fsync here.
    length_ = 0;
    return written;
  }

  int Truncate(vsi_l_offset size) {
    // Bytes still buffered beyond the new end would otherwise be written later and make the file
    // grow again.
    if (!Flush()) return -1;
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) return -1;
    size_ = size;
    Publish();
    return 0;
  }

  int Close() {
    // The destructor calls Close again after an explicit one; the descriptor of -1 makes that
    // second call do nothing.
    if (fd_ < 0) return 0;
    const bool flushed = Flush();
    const bool closed = ::close(fd_) == 0;
    if (!closed && !failed_) TheRegistry().Fail(path_, errno);
    fd_ = -1;
    {
      // Locked only now because Fail above takes the same mutex, which isn't recursive.
      std::lock_guard lock(TheRegistry().mutex);
      TheRegistry().openSizes.erase(path_);
    }
    return flushed && closed ? 0 : -1;
  }

 private:
  void Advance(std::size_t bytes) {
    position_ += bytes;
    // Overwriting inside the file leaves the size alone and so spares the registry's lock.
    if (position_ > size_) {
      size_ = position_;
      Publish();
    }
  }
  void Publish() {
    std::lock_guard lock(TheRegistry().mutex);
    TheRegistry().openSizes[path_] = size_;
  }
  // pwrite may take fewer bytes than offered, so the loop goes on with the rest: if 60 of 100
  // bytes at 500 are taken, 40 follow at 560.
  bool WriteOut(const char* data, std::size_t bytes, std::uint64_t at) {
    while (bytes > 0) {
      const ssize_t put = ::pwrite(fd_, data, bytes, static_cast<off_t>(at));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) {
        // A result of 0 sets no errno, so ENOSPC is reported for it.
        if (!failed_) TheRegistry().Fail(path_, put < 0 ? errno : ENOSPC);
        failed_ = true;
        return false;
      }
      data += put;
      bytes -= static_cast<std::size_t>(put);
      at += static_cast<std::uint64_t>(put);
    }
    return true;
  }

  int fd_;
  std::string path_;
  std::uint64_t size_;
  std::uint64_t position_ = 0;
  bool eof_ = false;
  bool failed_ = false;
  std::vector<char> buffer_;
  std::uint64_t start_ = 0;  // where the buffered bytes go in the file
  std::size_t length_ = 0;
};

BufferedFile* AsFile(void* file) { return static_cast<BufferedFile*>(file); }

int Stat(void*, const char* name, VSIStatBufL* result, int) {
  const std::string path = DiskPath(name);
  struct stat found {};
  if (::stat(path.c_str(), &found) != 0) return -1;
  std::memset(result, 0, sizeof *result);
  result->st_mode = found.st_mode;
  result->st_size = found.st_size;
  result->st_mtime = found.st_mtime;
  // The size on disk lags behind while bytes are buffered, so an open file's logical size replaces
  // it.
  std::lock_guard lock(TheRegistry().mutex);
  if (auto open = TheRegistry().openSizes.find(path); open != TheRegistry().openSizes.end())
    result->st_size = static_cast<decltype(result->st_size)>(open->second);
  return 0;
}

int Unlink(void*, const char* name) { return ::unlink(DiskPath(name).c_str()); }
int Rename(void*, const char* from, const char* to) { return ::rename(DiskPath(from).c_str(), DiskPath(to).c_str()); }
int Mkdir(void*, const char* name, long mode) { return ::mkdir(DiskPath(name).c_str(), static_cast<mode_t>(mode)); }
int Rmdir(void*, const char* name) { return ::rmdir(DiskPath(name).c_str()); }

void* Open(void*, const char* name, const char* access) {
  const std::string path = DiskPath(name);
  const bool update = std::strchr(access, '+') != nullptr;
  int flags = 0;
  switch (access[0]) {
    case 'r':
      flags = update ? O_RDWR : O_RDONLY;
      break;
    case 'w':
      flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
      break;
    case 'a':
      // O_APPEND is left out because Linux would then make pwrite ignore its offset; the seek to
      // the end below sets the starting position instead.
      flags = (update ? O_RDWR : O_WRONLY) | O_CREAT;
      break;
    default:
      errno = EINVAL;
      return nullptr;
  }
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  struct stat found {};
  // Opening a folder read-only succeeds on POSIX systems, so folders are turned away here.
  if (::fstat(fd, &found) != 0 || S_ISDIR(found.st_mode)) {
    ::close(fd);
    errno = EISDIR;
    return nullptr;
  }
  auto file = std::make_unique<BufferedFile>(fd, path, static_cast<std::uint64_t>(found.st_size));
  if (access[0] == 'a') file->Seek(0, SEEK_END);
  return file.release();  // GDAL owns the handle until it calls Close
}

vsi_l_offset Tell(void* file) { return AsFile(file)->Tell(); }
int Seek(void* file, vsi_l_offset offset, int whence) { return AsFile(file)->Seek(offset, whence); }
std::size_t Read(void* file, void* data, std::size_t size, std::size_t count) {
  return AsFile(file)->Read(data, size, count);
}
int Eof(void* file) { return AsFile(file)->Eof() ? 1 : 0; }
std::size_t Write(void* file, const void* data, std::size_t size, std::size_t count) {
  return AsFile(file)->Write(data, size, count);
}
int Flush(void* file) { return AsFile(file)->Flush() ? 0 : -1; }
int Truncate(void* file, vsi_l_offset size) { return AsFile(file)->Truncate(size); }
int Close(void* file) {
  // Takes back the ownership Open released, so the object is deleted whatever Close returns.
  std::unique_ptr<BufferedFile> owned(AsFile(file));
  return owned->Close();
}

struct CallbacksFree {
  void operator()(VSIFilesystemPluginCallbacksStruct* callbacks) const {
    VSIFreeFilesystemPluginCallbacksStruct(callbacks);
  }
};

// GDAL keeps the prefix's pointer, not a copy.
constexpr const char* kPrefix = "/vsiquarobuffered/";

std::string Install() {
  std::unique_ptr<VSIFilesystemPluginCallbacksStruct, CallbacksFree> callbacks(
      VSIAllocFilesystemPluginCallbacksStruct());
  callbacks->stat = Stat;
  callbacks->unlink = Unlink;
  callbacks->rename = Rename;
  callbacks->mkdir = Mkdir;
  callbacks->rmdir = Rmdir;
  callbacks->open = Open;
  callbacks->tell = Tell;
  callbacks->seek = Seek;
  callbacks->read = Read;
  callbacks->eof = Eof;
  callbacks->write = Write;
  callbacks->flush = Flush;
  callbacks->truncate = Truncate;
  callbacks->close = Close;
  // GDAL copies the callback table, so it can be freed when this function ends.
  if (VSIInstallPluginHandler(kPrefix, callbacks.get()) != 0)
    throw Error(errc::kHost, kErrorSource, "Cannot install the buffered file handler");
  const std::string prefix = kPrefix;
  // Without its last slash the prefix can be put directly before an absolute path.
  return prefix.substr(0, prefix.size() - 1);
}

}  // namespace

const std::string& BufferedFilesPrefix() {
  // Initialised once even with several threads; if Install throws, the next call tries again.
  static const std::string prefix = Install();
  return prefix;
}

// Taking a failure removes it, so a second call gives nothing until another is filed. Only files
// directly in the folder count: a failure in "/data/out/sub" isn't found under "/data/out".
std::optional<std::string> TakeBufferedWriteFailure(const std::string& folder) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  auto found = registry.failures.find(FolderKey(folder));
  if (found == registry.failures.end()) return std::nullopt;
  std::string failure = std::move(found->second);
  registry.failures.erase(found);
  return failure;
}

}  // namespace quaro::host::gdal
