/*
 * Checks that a shapefile's index, shapes and attribute table agree on their records before the
 * data is relied on, and throws an error naming the first record that doesn't fit. The index comes
 * first, because its record count is the measure for the .shp and the .dbf. A file that can't be
 * opened or measured is passed over without an error, which leaves the message to GDAL. Sizes and
 * offsets are worked out in 64 bits, so the 32-bit fields can't overflow when doubled or
 * multiplied.
 */
#include "host/gdal/shapefile_records.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "util/error.h"

namespace quaro::host::gdal {

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kMainHeaderBytes = 100;  // of a .shp and a .shx
constexpr std::uint64_t kIndexEntryBytes = 8;
constexpr std::uint64_t kRecordHeaderBytes = 8;  // of each .shp record
constexpr std::uint64_t kDbaseHeaderBytes = 32;  // before the field descriptors
// The mark that follows the last record of a table.
constexpr unsigned char kDbaseEnd = 0x1A;

// GDAL tries the lower-case extension, then the upper-case one.
std::optional<fs::path> Sibling(const fs::path& base, const std::string& extension) {
  std::string upper = extension;
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  for (const std::string& candidate : {extension, upper}) {
    fs::path path = base;
    // Appends to the whole name and replaces nothing: base "roads.v2" gives "roads.v2.shx".
    path += "." + candidate;
    std::error_code error;
    if (fs::is_regular_file(path, error)) return path;
  }
  return std::nullopt;
}

// Takes an error code so that a missing file gives nothing instead of an exception.
std::optional<std::uint64_t> SizeOf(const fs::path& path) {
  std::error_code error;
  std::uint64_t size = fs::file_size(path, error);
  if (error) return std::nullopt;
  return size;
}

// count bytes at offset, or fewer where the file ends; nothing when it
// can't be read (GDAL will say why).
std::optional<std::vector<unsigned char>> ReadAt(const fs::path& path, std::uint64_t offset, std::size_t count) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  in.seekg(static_cast<std::streamoff>(offset));
  std::vector<unsigned char> bytes(count);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
  // gcount is what was really read, so callers can tell a short file by the vector's size.
  bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  return bytes;
}

// The index entries and the length in the main header are stored high byte first, the dBASE
// numbers low byte first.
std::uint32_t BigEndian32(const unsigned char* bytes) {
  return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 | bytes[3];
}
std::uint32_t LittleEndian32(const unsigned char* bytes) {
  return std::uint32_t{bytes[3]} << 24 | std::uint32_t{bytes[2]} << 16 | std::uint32_t{bytes[1]} << 8 | bytes[0];
}
std::uint16_t LittleEndian16(const unsigned char* bytes) {
  return static_cast<std::uint16_t>(bytes[1] << 8 | bytes[0]);
}

// record: 1 for the first (object id 0).
[[noreturn]] void Damaged(const fs::path& file, std::uint64_t record, const std::string& what) {
  // The record must be at least 1: the FID is record - 1 in unsigned arithmetic.
  throw Error(errc::kBadFileFormat, kErrorSource,
              "Cannot read " + file.string() + ": record " + std::to_string(record) + " (FID " +
                  std::to_string(record - 1) + ") " + what);
}

std::string Name(const fs::path& file) { return file.filename().string(); }

std::string Records(std::uint64_t count) { return std::to_string(count) + (count == 1 ? " record" : " records"); }

// The number of records the index's header counts (GDAL reads as many).
std::optional<std::uint64_t> CheckIndex(const fs::path& shx) {
  std::optional<std::uint64_t> size = SizeOf(shx);
  std::optional<std::vector<unsigned char>> header = ReadAt(shx, 0, kMainHeaderBytes);
  if (!size || !header) return std::nullopt;
  if (header->size() < kMainHeaderBytes)
    Damaged(shx, 1, "is missing: the file is too short for a shapefile index (" + std::to_string(*size) + " bytes)");
  // The header gives the file's length in 16-bit words: an index of 3 records has 100 + 3 * 8 =
  // 124 bytes and says 62.
  const std::uint64_t promised = std::uint64_t{BigEndian32(header->data() + 24)} * 2;
  const std::uint64_t held = (*size - kMainHeaderBytes) / kIndexEntryBytes;
  // A promised length below the header's own would wrap around in the subtraction, so it counts as
  // no records.
  const std::uint64_t counted = promised < kMainHeaderBytes ? 0 : (promised - kMainHeaderBytes) / kIndexEntryBytes;
  // With 124 bytes promised and 112 present, one whole entry is held and record 2 is reported.
  if (promised > *size)
    Damaged(shx, held + 1,
            "is cut short: the file ends at byte " + std::to_string(*size) + ", its header says " +
                std::to_string(promised));
  // With 116 bytes promised and 124 present, 2 are counted, 3 held, and record 3 is reported. Past
  // both tests the two numbers are equal.
  if (held > counted)
    Damaged(shx, counted + 1,
            "is not counted: the header counts " + Records(counted) + ", the file holds " + std::to_string(held));
  return counted;
}

// Where the index places each record: after the file's header and after
// the record before it, so that no record is read from another one's
// bytes (GDAL reads whatever an offset points at).
class RecordOrder {
 public:
  // Keeps a reference, so the path must outlive the object.
  explicit RecordOrder(const fs::path& shx) : shx_(shx) {}

  // Call it for the records in index order, starting with 1. A gap after the previous record is
  // accepted.
  void Place(std::uint64_t record, std::uint64_t offset, std::uint64_t end) {
    if (offset < kMainHeaderBytes)
      Damaged(shx_, record,
              "lies in the file's header: " + Name(shx_) + " places it at byte " + std::to_string(offset));
    // Record 1 never gets in here, as previousEnd_ starts at the header's end and smaller offsets
    // have just been refused; so there is a previous record to name.
    if (offset < previousEnd_) {
      const std::string previous = "record " + std::to_string(record - 1);
      // Starting before the previous record is a wrong order; starting at its first byte or inside
      // it is an overlap.
      if (offset < previousOffset_)
        Damaged(shx_, record,
                "is out of order: " + Name(shx_) + " places it at byte " + std::to_string(offset) + ", before " +
                    previous + " at byte " + std::to_string(previousOffset_));
      Damaged(shx_, record,
              "overlaps " + previous + ": " + Name(shx_) + " places it at byte " + std::to_string(offset) + ", " +
                  previous + " ends at byte " + std::to_string(previousEnd_));
    }
    previousOffset_ = offset;
    previousEnd_ = end;
  }

 private:
  const fs::path& shx_;
  std::uint64_t previousOffset_ = 0;
  std::uint64_t previousEnd_ = kMainHeaderBytes;
};

// Every record the index places in the .shp lies inside it, after the one
// before it, and the index places the last one where the .shp ends.
void CheckShapes(const fs::path& shp, const fs::path& shx, std::uint64_t records) {
  std::optional<std::uint64_t> size = SizeOf(shp);
  std::optional<std::vector<unsigned char>> header = ReadAt(shp, 0, kMainHeaderBytes);
  if (!size || !header) return;
  if (header->size() < kMainHeaderBytes) Damaged(shp, 1, "is missing: the file is too short for a shapefile");
  const std::uint64_t promised = std::uint64_t{BigEndian32(header->data() + 24)} * 2;

  std::ifstream index(shx, std::ios::binary);
  index.seekg(static_cast<std::streamoff>(kMainHeaderBytes));
  std::uint64_t end = kMainHeaderBytes;  // of the furthest record placed so far
  RecordOrder order(shx);
  // Reads up to 4096 entries at a time, so memory use doesn't grow with the number of records.
  std::array<unsigned char, 4096 * kIndexEntryBytes> block{};
  for (std::uint64_t first = 0; first < records;) {
    const std::uint64_t count = std::min<std::uint64_t>(records - first, block.size() / kIndexEntryBytes);
    index.read(reinterpret_cast<char*>(block.data()), static_cast<std::streamsize>(count * kIndexEntryBytes));
    if (static_cast<std::uint64_t>(index.gcount()) != count * kIndexEntryBytes) return;  // CheckIndex said why
    for (std::uint64_t i = 0; i < count; ++i) {
      const unsigned char* entry = block.data() + i * kIndexEntryBytes;
      // Offset and length are in 16-bit words, and the length leaves out the record's own 8-byte
      // header. Offset 50 and length 10 mean byte 100 and an end at 100 + 8 + 20 = 128.
      const std::uint64_t offset = std::uint64_t{BigEndian32(entry)} * 2;
      const std::uint64_t recordEnd = offset + kRecordHeaderBytes + std::uint64_t{BigEndian32(entry + 4)} * 2;
      // Tested before the order, so a record that runs past the file's end is reported as cut
      // short even if it is misplaced too.
      if (recordEnd > *size)
        Damaged(shp, first + i + 1,
                "is cut short: the file ends at byte " + std::to_string(*size) + ", " + Name(shx) +
                    " places the record up to byte " + std::to_string(recordEnd));
      order.Place(first + i + 1, offset, recordEnd);
      end = std::max(end, recordEnd);
    }
    first += count;
  }
  // Bytes after the length the header states are not held against the index. If the records end at
  // byte 500 and both header and file go on to 620, the record after the last one indexed is
  // missing. With no records, end is still 100.
  if (end < std::min(promised, *size))
    Damaged(shx, records + 1,
            "is missing: " + Name(shx) + " places " + Records(records) + " up to byte " + std::to_string(end) + ", " +
                Name(shp) + " goes on to byte " + std::to_string(std::min(promised, *size)));
}

// CheckDbaseLength fills the fields by position, so their order matters. With a 65-byte header and
// 3 records of 11 bytes, DataEnd is 65 + 33 = 98.
struct DbaseHeader {
  std::uint64_t records = 0;
  std::uint64_t headerBytes = 0;
  std::uint64_t recordBytes = 0;
  std::uint64_t size = 0;
  std::uint64_t DataEnd() const { return headerBytes + records * recordBytes; }
};

// The header, once the file's length is known to hold every record it
// counts.
std::optional<DbaseHeader> CheckDbaseLength(const fs::path& dbf) {
  std::optional<std::uint64_t> size = SizeOf(dbf);
  std::optional<std::vector<unsigned char>> bytes = ReadAt(dbf, 0, kDbaseHeaderBytes);
  if (!size || !bytes) return std::nullopt;
  if (bytes->size() < kDbaseHeaderBytes) Damaged(dbf, 1, "is missing: the file is too short for a dBASE table");
  DbaseHeader header{LittleEndian32(bytes->data() + 4), LittleEndian16(bytes->data() + 8),
                     LittleEndian16(bytes->data() + 10), *size};
  // Also keeps a zero out of the divisions by recordBytes, here and in CheckDbaseRecords.
  if (header.recordBytes == 0) return std::nullopt;  // no field: GDAL says what it makes of it
  if (header.DataEnd() > header.size) {
    // In a 90-byte file with a 65-byte header and 11-byte records, (90 - 65) / 11 = 2 are whole
    // and record 3 is cut short. A file that ends within the header holds none.
    const std::uint64_t whole =
        header.size > header.headerBytes ? (header.size - header.headerBytes) / header.recordBytes : 0;
    Damaged(dbf, whole + 1,
            "is cut short: the file ends at byte " + std::to_string(header.size) + ", its header counts " +
                Records(header.records) + " up to byte " + std::to_string(header.DataEnd()));
  }
  return header;
}

}  // namespace

void CheckDbaseRecords(const fs::path& dbf) {
  std::optional<DbaseHeader> header = CheckDbaseLength(dbf);
  if (!header) return;
  // Whole records after the counted ones, where the end-of-file mark should
  // be: a header that under-counts.
  const std::uint64_t held = (header->size - header->headerBytes) / header->recordBytes;
  // CheckDbaseLength has made sure that the file reaches DataEnd, so the subtraction above can't
  // wrap. Leftover bytes shorter than a record are ignored.
  if (held <= header->records) return;
  // The byte right after the counted records decides. In a table of 1-byte records the end mark
  // itself looks like one more record, and this test lets it pass.
  std::optional<std::vector<unsigned char>> mark = ReadAt(dbf, header->DataEnd(), 1);
  if (mark && !mark->empty() && mark->front() != kDbaseEnd)
    Damaged(
        dbf, header->records + 1,
        "is not counted: the header counts " + Records(header->records) + ", the file holds " + std::to_string(held));
}

void CheckShapefileRecords(const fs::path& base) {
  std::optional<fs::path> shx = Sibling(base, "shx");
  // Without a readable index there is no count to compare with, and the shapes are not checked.
  std::optional<std::uint64_t> records = shx ? CheckIndex(*shx) : std::nullopt;
  std::optional<fs::path> shp = Sibling(base, "shp");
  if (shp && records) CheckShapes(*shp, *shx, *records);
  std::optional<fs::path> dbf = Sibling(base, "dbf");
  if (!dbf) return;
  // The table can then be checked only against its own header.
  if (!records) {
    CheckDbaseRecords(*dbf);
    return;
  }
  std::optional<DbaseHeader> header = CheckDbaseLength(*dbf);
  if (!header || header->records == *records) return;
  const std::string counts = "the header of " + Name(*dbf) + " counts " + Records(header->records) + ", " + Name(*shx) +
                             " " + std::to_string(*records);
  // The first record that one side lacks is named: 5 rows against 7 shapes gives record 6 without
  // attributes, 7 rows against 5 shapes gives record 6 without a shape.
  if (header->records < *records) Damaged(*dbf, header->records + 1, "has no attributes: " + counts);
  Damaged(*shx, *records + 1, "has no shape: " + counts);
}

}  // namespace quaro::host::gdal
