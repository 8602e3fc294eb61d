/*
 * Writes points and single-ring polygons as well-known binary and pairs the bytes with their
 * envelope. Append copies each value's bytes to the end without padding, so the order of the calls
 * is the format: byte order, shape type, counts, coordinates. A point takes 1 + 4 + 8 + 8 = 21
 * bytes.
 */
#include "host/memory/wkb_shapes.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "util/error.h"

namespace quaro::host {
namespace {

static_assert(std::endian::native == std::endian::little, "the shapes are written in the machine's byte order");

constexpr std::uint8_t kLittleEndian = 1;
constexpr std::uint32_t kWkbPoint = 1;
constexpr std::uint32_t kWkbPolygon = 3;

template <class T>
void Append(std::vector<std::uint8_t>& out, T value) {
  std::uint8_t bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  out.insert(out.end(), bytes, bytes + sizeof(T));
}

}  // namespace

Geometry MakePoint(double x, double y) {
  std::vector<std::uint8_t> wkb;
  Append(wkb, kLittleEndian);
  Append(wkb, kWkbPoint);
  Append(wkb, x);
  Append(wkb, y);
  return Geometry(std::move(wkb), Envelope{x, y, x, y});
}

Geometry MakePolygon(const std::vector<std::pair<double, double>>& ring) {
  std::vector<std::pair<double, double>> closed = ring;
  if (!closed.empty() && closed.front() != closed.back()) closed.push_back(closed.front());
  // Counted after closing: an open triangle has grown to four points, while A, B, A stays at three
  // and is refused.
  if (closed.size() < 4) throw Error(errc::kInvalidProcedureCall, kErrorSource, "A polygon needs three points.");
  std::vector<std::uint8_t> wkb;
  Append(wkb, kLittleEndian);
  Append(wkb, kWkbPolygon);
  // The number of rings, followed by the number of points including the closing one.
  Append(wkb, std::uint32_t{1});
  Append(wkb, static_cast<std::uint32_t>(closed.size()));
  Envelope envelope;
  for (const auto& [x, y] : closed) {
    Append(wkb, x);
    Append(wkb, y);
    envelope.Expand(Envelope{x, y, x, y});
  }
  return Geometry(std::move(wkb), envelope);
}

Geometry MakeRectangle(double xmin, double ymin, double xmax, double ymax) {
  // Four corners from the lower left by way of the upper left; MakePolygon adds the fifth point.
  return MakePolygon({{xmin, ymin}, {xmin, ymax}, {xmax, ymax}, {xmax, ymin}});
}

}  // namespace quaro::host
