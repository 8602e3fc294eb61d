#pragma once

// What a document read from the store: enough to tell, when it is saved,
// whether another program has changed the file in the meantime. Size and
// modification time catch most changes at once; the content hash catches a
// rewrite of the same size within the file system's clock tick.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quaro::coefficients {

struct StoreStamp {
  bool present = false;  // the file was there and could be read
  std::uintmax_t size = 0;
  std::int64_t modifiedNs = 0;
  std::uint64_t contentHash = 0;
  bool operator==(const StoreStamp&) const = default;
};

std::uint64_t ContentHash(std::string_view bytes);

// The bytes of a file and the stamp of exactly those bytes.
struct StampedBytes {
  std::string bytes;
  StoreStamp stamp;
};

// Nothing when the file can't be opened or read.
std::optional<StampedBytes> ReadStampedBytes(const std::filesystem::path& path);

// The stamp of the file as it is now; not present when it can't be read.
StoreStamp CurrentStoreStamp(const std::filesystem::path& path);

}  // namespace quaro::coefficients
