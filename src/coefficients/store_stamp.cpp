#include "coefficients/store_stamp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace quaro::coefficients {

std::uint64_t ContentHash(std::string_view bytes) {
  // FNV-1a: the store is a few kilobytes and the hash guards against
  // accidents, not against an adversary.
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

std::optional<StampedBytes> ReadStampedBytes(const std::filesystem::path& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  StampedBytes read;
  char buffer[65536];
  bool failed = false;
  while (true) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      failed = got < 0;
      break;
    }
    read.bytes.append(buffer, static_cast<std::size_t>(got));
  }
  // Taken after reading, from the file that was read even if another has
  // since been renamed over its name.
  struct stat info {};
  failed = failed || fstat(fd, &info) != 0;
  close(fd);
  if (failed) return std::nullopt;
  read.stamp = StoreStamp{true, static_cast<std::uintmax_t>(info.st_size),
                          static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec,
                          ContentHash(read.bytes)};
  return read;
}

StoreStamp CurrentStoreStamp(const std::filesystem::path& path) {
  std::optional<StampedBytes> read = ReadStampedBytes(path);
  return read ? read->stamp : StoreStamp{};
}

}  // namespace quaro::coefficients
