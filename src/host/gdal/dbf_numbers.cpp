/*
 * Fills number fields of an existing dBASE table in place. The header is read first and checked
 * against the caller's record count and fields, which gives each field's place in a record. The
 * records are then split into blocks, and workers read a block, format the caller's values into it
 * and write it back, sharing one file descriptor. Values too wide for their field are gathered
 * under a mutex and reported as warnings once the file is closed.
 */
#include "host/gdal/dbf_numbers.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <utility>

#include <cpl_error.h>

#include "tabulation/parallel_windows.h"
#include "util/error.h"

namespace quaro::host::gdal {

namespace {

constexpr std::size_t kRecordsPerItem = 1024;
constexpr std::size_t kDescriptorBytes = 32;

// Owns the descriptor, and cannot be copied because two owners would close it twice.
class FileHandle {
 public:
  explicit FileHandle(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_CLOEXEC)) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() {
    if (fd_ >= 0) ::close(fd_);
  }
  int fd() const { return fd_; }
  // Some file systems tell a failed write only here.
  bool Close() {
    // The descriptor is given up before the close, so the destructor does not close it again even
    // when the close fails; by then the number could belong to another file.
    const int fd = std::exchange(fd_, -1);
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

[[noreturn]] void Fail(const std::string& path, const std::string& what) {
  throw Error(errc::kHost, kErrorSource, "Cannot write the numbers of " + path + ": " + what);
}

// Reads exactly the bytes asked for or raises: a short read goes on where it stopped, an
// interrupted one is repeated, and the file's end counts as a failure. The explicit offset leaves
// the shared file position alone, so several threads can use one handle.
void ReadAt(const FileHandle& file, const std::string& path, char* data, std::size_t bytes, std::size_t at) {
  for (std::size_t done = 0; done < bytes;) {
    const ssize_t got = ::pread(file.fd(), data + done, bytes - done, static_cast<off_t>(at + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) Fail(path, got < 0 ? std::strerror(errno) : "the file is cut short");
    done += static_cast<std::size_t>(got);
  }
}

void WriteAt(const FileHandle& file, const std::string& path, const char* data, std::size_t bytes, std::size_t at) {
  for (std::size_t done = 0; done < bytes;) {
    const ssize_t put = ::pwrite(file.fd(), data + done, bytes - done, static_cast<off_t>(at + done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) Fail(path, put < 0 ? std::strerror(errno) : "nothing was written");
    done += static_cast<std::size_t>(put);
  }
}

// Lowest byte first, whatever the machine's own order: the bytes 0x2C 0x01 give 0x01 * 256 + 0x2C
// = 300.
unsigned Little(const unsigned char* bytes, int count) {
  unsigned value = 0;
  for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[i];
  return value;
}

struct NumberField {
  std::string name;
  std::size_t offset = 0;  // in the record, after its deletion flag
  int width = 0;
  int decimals = 0;
  bool number = false;  // of type N or F
};

struct Layout {
  std::size_t headerBytes = 0;
  std::size_t recordBytes = 0;
  std::vector<NumberField> fields;  // in the order asked for
};

Layout ReadLayout(const FileHandle& file, const std::string& path, const std::vector<int>& wanted,
                  std::size_t records) {
  std::array<unsigned char, 32> header{};
  ReadAt(file, path, reinterpret_cast<char*>(header.data()), header.size(), 0);
  Layout layout;
  layout.headerBytes = Little(&header[8], 2);
  layout.recordBytes = Little(&header[10], 2);
  if (Little(&header[4], 4) != records)
    Fail(path, "it holds " + std::to_string(Little(&header[4], 4)) + " records, not " + std::to_string(records));
  // At least one byte must follow the first 32, which also keeps the subtraction below from
  // wrapping around.
  if (layout.headerBytes < kDescriptorBytes + 1) Fail(path, "its header is damaged");
  std::vector<unsigned char> descriptors(layout.headerBytes - kDescriptorBytes);
  ReadAt(file, path, reinterpret_cast<char*>(descriptors.data()), descriptors.size(), kDescriptorBytes);
  std::vector<NumberField> all;
  // Starts past the deletion flag: fields of widths 10 and 19 lie at 1 and 11, and the sum of 30
  // must equal the header's record length.
  std::size_t offset = 1;
  for (std::size_t at = 0; at + kDescriptorBytes <= descriptors.size() && descriptors[at] != 0x0D;
       at += kDescriptorBytes) {
    const unsigned char* descriptor = &descriptors[at];
    NumberField field;
    // A name may fill all 11 bytes with no terminating zero, so the length is bounded.
    field.name.assign(reinterpret_cast<const char*>(descriptor), strnlen(reinterpret_cast<const char*>(descriptor), 11));
    const char type = static_cast<char>(descriptor[11]);
    field.offset = offset;
    field.width = descriptor[16];
    field.decimals = descriptor[17];
    // A text field wider than 255 keeps the high byte of its width there.
    if (type == 'C') field.width += 256 * field.decimals;
    field.number = type == 'N' || type == 'F';
    offset += static_cast<std::size_t>(field.width);
    all.push_back(field);
  }
  if (offset != layout.recordBytes) Fail(path, "its fields do not add up to its records");
  for (int index : wanted) {
    if (index < 0 || index >= static_cast<int>(all.size())) Fail(path, "it has no field " + std::to_string(index));
    const NumberField& field = all[static_cast<std::size_t>(index)];
    if (!field.number) Fail(path, "the field " + field.name + " holds no numbers");
    // Whole-number fields stay OGR's to write: it warns of numbers beyond
    // 2^53 in a way of its own.
    if (field.decimals == 0) Fail(path, "the field " + field.name + " holds whole numbers");
    layout.fields.push_back(field);
  }
  return layout;
}

// As "%W.Df" writes the value into the field; false when it is wider than
// the field, of which it keeps the first W characters.
bool Format(double value, const NumberField& field, char* to) {
  std::array<char, 400> text;
  const auto [end, failure] = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed,
                                            field.decimals);
  const std::size_t length = failure == std::errc() ? static_cast<std::size_t>(end - text.data()) : text.size();
  const std::size_t width = static_cast<std::size_t>(field.width);
  // With width 8 and 2 decimals, 3.14159 becomes "3.14" behind four spaces, while 1234567.891
  // needs ten characters, keeps "1234567." and returns false.
  if (length > width) {
    std::memcpy(to, text.data(), width);
    return false;
  }
  std::memset(to, ' ', width - length);
  std::memcpy(to + width - length, text.data(), length);
  return true;
}

// The field here is an index into Layout::fields, not the attribute index the caller gave.
struct Overflow {
  std::size_t record;
  std::size_t field;
  double value;
};

}  // namespace

void FillDbfNumbers(const std::string& dbfPath, const std::vector<int>& fields, std::size_t records,
                    const RecordNumbers& numbers, int threads) {
  FileHandle file(dbfPath);
  if (file.fd() < 0) Fail(dbfPath, std::strerror(errno));
  const Layout layout = ReadLayout(file, dbfPath, fields, records);
  if (layout.fields.empty() || records == 0) return;

  std::vector<Overflow> overflows;
  std::mutex overflowsMutex;
  // Rounded up so that a partial block counts: 2500 records make 3 items, the last with 452
  // records.
  const int items = static_cast<int>((records + kRecordsPerItem - 1) / kRecordsPerItem);
  tabulation::WorkerFactory factory = [&]() -> tabulation::ItemWorker {
    // Each worker has its own block and values, kept from item to item to save allocations; the
    // layout, file and overflow list are shared.
    return [&, block = std::vector<char>(), values = std::vector<std::optional<double>>()](int item) mutable {
      const std::size_t first = static_cast<std::size_t>(item) * kRecordsPerItem;
      const std::size_t last = std::min(records, first + kRecordsPerItem);
      const std::size_t at = layout.headerBytes + first * layout.recordBytes;
      block.resize((last - first) * layout.recordBytes);
      // Whole records are read and written back, so the deletion flags and the other fields keep
      // their bytes. Items cover separate ranges of the file, so these writes need no lock.
      ReadAt(file, dbfPath, block.data(), block.size(), at);
      std::vector<Overflow> local;
      for (std::size_t record = first; record < last; ++record) {
        // Cleared for every record, or a value left unset by the callback would repeat the
        // previous record's.
        values.assign(layout.fields.size(), std::nullopt);
        numbers(record, values);
        char* bytes = block.data() + (record - first) * layout.recordBytes;
        for (std::size_t f = 0; f < layout.fields.size(); ++f) {
          if (!values[f]) continue;
          const NumberField& field = layout.fields[f];
          if (!Format(*values[f], field, bytes + field.offset)) local.push_back({record, f, *values[f]});
        }
      }
      WriteAt(file, dbfPath, block.data(), block.size(), at);
      // Overflows are handed over once per item, so the lock is not taken for each value.
      if (!local.empty()) {
        std::lock_guard<std::mutex> lock(overflowsMutex);
        overflows.insert(overflows.end(), local.begin(), local.end());
      }
    };
  };
  tabulation::RunParallel(items, threads, factory, {});
  // Closed before the warnings are given, so a write failure that shows only at the close raises
  // first. If a worker raised, the handle's destructor closes the file instead.
  if (!file.Close()) Fail(dbfPath, std::strerror(errno));

  // Told in the order OGR would have told them, the fields in the table's order.
  std::sort(overflows.begin(), overflows.end(), [&](const Overflow& a, const Overflow& b) {
    if (a.record != b.record) return a.record < b.record;
    // The layout follows the order the caller asked in, so the offset in the record stands for the
    // table's order.
    return layout.fields[a.field].offset < layout.fields[b.field].offset;
  });
  for (const Overflow& overflow : overflows) {
    CPLError(CE_Warning, CPLE_AppDefined,
             "Value %.18g of field %s of feature %lld not successfully written. Possibly due to too larger number "
             "with respect to field width",
             overflow.value, layout.fields[overflow.field].name.c_str(), static_cast<long long>(overflow.record));
  }
}

}  // namespace quaro::host::gdal
