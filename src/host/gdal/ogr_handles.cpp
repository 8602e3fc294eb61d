#include "host/gdal/ogr_handles.h"

#include "host/gdal/raster/gdal_open.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include <cpl_error.h>

#include "util/error.h"

namespace quaro::host::gdal {

namespace {

// OGR's envelope passes over a NaN anywhere but at the first point.
bool HasNaN(OGRGeometryH geometry) {
  const int parts = OGR_G_GetGeometryCount(geometry);
  for (int i = 0; i < parts; ++i)
    if (HasNaN(OGR_G_GetGeometryRef(geometry, i))) return true;
  const int points = OGR_G_GetPointCount(geometry);
  for (int i = 0; i < points; ++i)
    if (std::isnan(OGR_G_GetX(geometry, i)) || std::isnan(OGR_G_GetY(geometry, i))) return true;
  return false;
}

// The same test on the little-endian binary just exported, without a call
// per point; nullopt for a kind of geometry it doesn't walk (curves).
class WkbScan {
 public:
  explicit WkbScan(const std::vector<std::uint8_t>& wkb) : at_(wkb.data()), end_(wkb.data() + wkb.size()) {}

  std::optional<bool> HasNaN() {
    if (!Room(5) || *at_ != 1) return std::nullopt;
    ++at_;
    const std::uint32_t code = Word();
    std::uint32_t base = code & 0x0fffffffu;
    int dims = 2 + ((code & 0x80000000u) ? 1 : 0) + ((code & 0x40000000u) ? 1 : 0);
    if (base >= 1000) {
      dims = 2 + (base / 1000 == 1 || base / 1000 == 3) + (base / 1000 == 2 || base / 1000 == 3);
      base %= 1000;
    }
    switch (base) {
      case 1:
        return Doubles(dims);
      case 2:
        return Sequence(dims);
      case 3: {
        if (!Room(4)) return std::nullopt;
        for (std::uint32_t rings = Word(); rings > 0; --rings) {
          const std::optional<bool> ring = Sequence(dims);
          if (!ring || *ring) return ring;
        }
        return false;
      }
      case 4:
      case 5:
      case 6:
      case 7: {
        if (!Room(4)) return std::nullopt;
        for (std::uint32_t parts = Word(); parts > 0; --parts) {
          const std::optional<bool> part = HasNaN();
          if (!part || *part) return part;
        }
        return false;
      }
      default:
        return std::nullopt;
    }
  }

 private:
  bool Room(std::size_t bytes) const { return static_cast<std::size_t>(end_ - at_) >= bytes; }
  std::uint32_t Word() {
    std::uint32_t word = 0;
    std::memcpy(&word, at_, sizeof word);
    at_ += sizeof word;
    return word;
  }
  std::optional<bool> Doubles(std::size_t count) {
    if (!Room(count * sizeof(double))) return std::nullopt;
    bool nan = false;
    for (std::size_t i = 0; i < count; ++i) {
      double value = 0;
      std::memcpy(&value, at_, sizeof value);
      at_ += sizeof value;
      nan = nan || std::isnan(value);
    }
    return nan;
  }
  std::optional<bool> Sequence(int dims) {
    if (!Room(4)) return std::nullopt;
    const std::uint32_t points = Word();
    return Doubles(static_cast<std::size_t>(points) * static_cast<std::size_t>(dims));
  }

  const std::uint8_t* at_;
  const std::uint8_t* end_;
};

}  // namespace

// Through the raster side's once-only registration: GDALAllRegister is not
// safe on two threads at once.
void EnsureGdalRegistered() { RegisterGdalDrivers(); }

void ThrowGdalError(const std::string& context) {
  std::string message = context;
  const char* last = CPLGetLastErrorMsg();
  if (last && *last) message += std::string(": ") + last;
  CPLErrorReset();
  throw Error(errc::kHost, kErrorSource, message);
}

void CheckOgr(OGRErr result, const std::string& context) {
  if (result != OGRERR_NONE) ThrowGdalError(context);
}

GdalDatasetPtr OpenVectorDataset(const std::string& path, bool update) {
  EnsureGdalRegistered();
  QuietGdalErrors quiet;
  CPLErrorReset();
  unsigned flags = GDAL_OF_VECTOR | (update ? GDAL_OF_UPDATE : GDAL_OF_READONLY);
  GdalDatasetPtr dataset(GDALOpenEx(path.c_str(), flags, nullptr, nullptr, nullptr));
  if (!dataset) ThrowGdalError("Cannot open " + path);
  return dataset;
}

Geometry GeometryFromOgr(OGRGeometryH geometry) {
  if (!geometry || OGR_G_IsEmpty(geometry)) return {};
  std::vector<std::uint8_t> wkb(static_cast<std::size_t>(OGR_G_WkbSize(geometry)));
  // The traditional form: GEOS reads its Z flag, which the ISO codes of
  // some GEOS versions are not.
  CheckOgr(OGR_G_ExportToWkb(geometry, wkbNDR, wkb.data()), "Cannot export a geometry");
  OGREnvelope ogr;
  OGR_G_GetEnvelope(geometry, &ogr);
  // A coordinate that is not a number makes the whole envelope none, so
  // that whoever checks the envelope sees it.
  const std::optional<bool> scanned = WkbScan(wkb).HasNaN();
  if (scanned ? *scanned : HasNaN(geometry)) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return Geometry(std::move(wkb), Envelope{nan, nan, nan, nan});
  }
  return Geometry(std::move(wkb), Envelope{ogr.MinX, ogr.MinY, ogr.MaxX, ogr.MaxY});
}

OgrGeometryPtr GeometryToOgr(const Geometry& geometry) {
  if (geometry.IsEmpty()) return nullptr;
  OGRGeometryH raw = nullptr;
  auto* bytes = const_cast<std::uint8_t*>(geometry.Wkb().data());
  CheckOgr(OGR_G_CreateFromWkb(bytes, nullptr, &raw, static_cast<int>(geometry.Wkb().size())),
           "Cannot read a geometry");
  return OgrGeometryPtr(raw);
}

}  // namespace quaro::host::gdal
