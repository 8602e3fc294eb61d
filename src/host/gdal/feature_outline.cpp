#include "host/gdal/feature_outline.h"

#include <ogr_api.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <optional>

#include "host/gdal/gdal_handles.h"
#include "host/gdal/raster/geos_handles.h"
#include "util/error.h"

namespace quaro::host::gdal {

namespace {

template <class Word>
Word Swapped(Word value) {
  Word swapped = 0;
  for (std::size_t i = 0; i < sizeof(Word); ++i) swapped = static_cast<Word>((swapped << 8) | ((value >> (8 * i)) & 0xFF));
  return swapped;
}

// Reads a polygon or multipolygon's well-known binary (any byte order, Z
// and M skipped) straight from its bytes, without making a geometry: the
// check walks every unit.
class WkbReader {
 public:
  explicit WkbReader(const std::vector<std::uint8_t>& wkb) : bytes_(wkb) {}

  // The exterior rings' areas less the holes', summed over the parts;
  // nullopt for another type or bytes that end too soon.
  std::optional<double> PolygonalArea() {
    const std::optional<Header> header = ReadHeader();
    if (!header) return std::nullopt;
    if (header->type == kPolygon) return PolygonArea(*header);
    if (header->type != kMultiPolygon) return std::nullopt;
    const std::optional<std::uint32_t> parts = Read32(header->little);
    if (!parts) return std::nullopt;
    double area = 0;
    for (std::uint32_t i = 0; i < *parts; ++i) {
      const std::optional<Header> part = ReadHeader();
      if (!part || part->type != kPolygon) return std::nullopt;
      const std::optional<double> partArea = PolygonArea(*part);
      if (!partArea) return std::nullopt;
      area += *partArea;
    }
    return area;
  }

 private:
  static constexpr std::uint32_t kPolygon = 3;
  static constexpr std::uint32_t kMultiPolygon = 6;

  struct Header {
    bool little = true;
    std::uint32_t type = 0;
    int dimensions = 2;
  };

  std::optional<Header> ReadHeader() {
    if (at_ >= bytes_.size()) return std::nullopt;
    Header header;
    header.little = bytes_[at_++] == 1;
    const std::optional<std::uint32_t> code = Read32(header.little);
    if (!code) return std::nullopt;
    // EWKB flags, then ISO's thousands: 1000 Z, 2000 M, 3000 ZM.
    std::uint32_t type = *code & 0x0FFFFFFF;
    header.dimensions = 2 + ((*code & 0x80000000u) != 0) + ((*code & 0x40000000u) != 0);
    if (type >= 1000 && type < 4000) {
      header.dimensions = 2 + (type / 1000 == 3 ? 2 : 1);
      type %= 1000;
    }
    header.type = type;
    return header;
  }

  std::optional<double> PolygonArea(const Header& header) {
    const std::optional<std::uint32_t> rings = Read32(header.little);
    if (!rings) return std::nullopt;
    double area = 0;
    for (std::uint32_t ring = 0; ring < *rings; ++ring) {
      const std::optional<double> twice = RingTwiceArea(header);
      if (!twice) return std::nullopt;
      area += (ring == 0 ? 1 : -1) * std::abs(*twice) / 2;
    }
    return area;
  }

  // The shoelace sum, taken about the first point so that coordinates far
  // from the origin keep their digits.
  std::optional<double> RingTwiceArea(const Header& header) {
    const std::optional<std::uint32_t> points = Read32(header.little);
    const std::size_t pointBytes = 8 * static_cast<std::size_t>(header.dimensions);
    if (!points || (bytes_.size() - at_) / pointBytes < *points) return std::nullopt;
    double sum = 0, x0 = 0, y0 = 0, px = 0, py = 0;
    for (std::uint32_t i = 0; i < *points; ++i) {
      const double x = ReadDouble(header.little), y = ReadDouble(header.little);
      at_ += pointBytes - 16;
      if (i == 0) {
        x0 = x;
        y0 = y;
      } else {
        sum += (px - x0) * (y - y0) - (x - x0) * (py - y0);
      }
      px = x;
      py = y;
    }
    return sum;
  }

  std::optional<std::uint32_t> Read32(bool little) {
    if (bytes_.size() - at_ < 4) return std::nullopt;
    std::uint32_t value = 0;
    std::memcpy(&value, bytes_.data() + at_, 4);
    at_ += 4;
    return little == (std::endian::native == std::endian::little) ? value : Swapped(value);
  }

  double ReadDouble(bool little) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, bytes_.data() + at_, 8);
    at_ += 8;
    if (little != (std::endian::native == std::endian::little)) bits = Swapped(bits);
    return std::bit_cast<double>(bits);
  }

  const std::vector<std::uint8_t>& bytes_;
  std::size_t at_ = 0;
};

}  // namespace

FeatureOutline OutlineOf(const Row& row, int keyPosition) {
  FeatureOutline outline{row.Oid(), !row.Shape().IsEmpty(), row.Shape().GetEnvelope()};
  outline.keyMissing = keyPosition >= 0 && keyPosition < row.FieldCount() && IsMissingKey(row.Get(keyPosition));
  if (outline.hasShape) outline.hasArea = CoversArea(row.Shape());
  return outline;
}

bool CoversArea(const Geometry& shape) {
  // The exterior rings less the holes: more than nothing means an area.
  std::optional<double> area = WkbReader(shape.Wkb()).PolygonalArea();
  if (!area) {
    // Curves, collections: OGR reads them.
    const std::vector<std::uint8_t>& wkb = shape.Wkb();
    OGRGeometryH read = nullptr;
    if (OGR_G_CreateFromWkb(wkb.data(), nullptr, &read, static_cast<int>(wkb.size())) != OGRERR_NONE) return true;
    const OgrGeometryPtr geometry(read);
    area = OGR_G_Area(geometry.get());
  }
  if (*area > 0) return true;
  // Rings that cancel or that hold nothing: the repaired polygon tells.
  try {
    GeosContext context;
    const GeomPtr polygon = ReadPolygon(context, shape, {});
    double repaired = 0;
    return polygon && GEOSArea_r(context.Handle(), polygon.get(), &repaired) == 1 && repaired > 0;
  } catch (const Error&) {
    return true;
  }
}

}  // namespace quaro::host::gdal
