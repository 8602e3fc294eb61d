/*
 * Joins polygons by splicing their well-known binary under one new multipolygon header, without
 * decoding any coordinates, and merges their envelopes alongside.
 */
#include "engine/combined_polygons.h"

#include <cstdint>
#include <bit>
#include <cstring>

namespace quaro::engine {

namespace {

constexpr std::uint32_t kPolygon = 3;
constexpr std::uint32_t kMultiPolygon = 6;
constexpr std::size_t kHeader = 5;  // byte order and type

std::uint32_t ReadUint32(const std::vector<std::uint8_t>& wkb, std::size_t at) {
  std::uint32_t value = 0;
  std::memcpy(&value, wkb.data() + at, sizeof value);
  // The first byte tells the byte order, 0 for big-endian; the swap brings the value to the host's
  // little-endian order.
  if (wkb[0] == 0) value = __builtin_bswap32(value);  // big-endian geometry
  return value;
}

void AppendUint32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  std::uint8_t bytes[4];
  std::memcpy(bytes, &value, sizeof value);
  out.insert(out.end(), bytes, bytes + 4);
}

}  // namespace

std::optional<host::Geometry> CombinePolygons(const std::vector<host::Geometry>& polygons) {
  static_assert(std::endian::native == std::endian::little, "the multipolygon header is written little-endian");
  if (polygons.empty()) return host::Geometry();
  std::vector<std::uint8_t> parts;
  std::uint32_t count = 0;
  host::Envelope envelope;
  for (const host::Geometry& polygon : polygons) {
    const std::vector<std::uint8_t>& wkb = polygon.Wkb();
    // Nine bytes cover the header and the count after it, so both reads below stay in bounds.
    if (wkb.size() < kHeader + 4) return std::nullopt;
    const std::uint32_t type = ReadUint32(wkb, 1);
    if (type == kPolygon) {
      // A polygon's own encoding is a valid member of a multipolygon.
      parts.insert(parts.end(), wkb.begin(), wkb.end());
      ++count;
    } else if (type == kMultiPolygon) {
      // Drops the outer header and count and keeps the members, each of which has its own header.
      // A polygon and a multipolygon of three give a count of 4.
      parts.insert(parts.end(), wkb.begin() + kHeader + 4, wkb.end());
      count += ReadUint32(wkb, kHeader);
    } else {
      return std::nullopt;
    }
    envelope.Expand(polygon.GetEnvelope());
  }
  // The 1 marks only this header and count as little-endian; members keep their own byte order.
  std::vector<std::uint8_t> combined{1};
  AppendUint32(combined, kMultiPolygon);
  AppendUint32(combined, count);
  combined.insert(combined.end(), parts.begin(), parts.end());
  return host::Geometry(std::move(combined), envelope);
}

}  // namespace quaro::engine
