/*
 * Turns GEOS's raw pointers and error callbacks into owned objects and quaro errors. A GeosContext
 * collects the last message, and a failing call takes it from there for its exception text.
 * Geometries come in as well-known binary through ReadRaw, are repaired where the caller asks for
 * it, and leave through WriteWkb. Each owned pointer carries the context's handle for its deleter,
 * so the context must outlive all that was made with it.
 */
#include "host/gdal/raster/geos_handles.h"

#include <utility>


#include "util/error.h"

namespace quaro::host::gdal {

namespace {

// The reentrant destroy call needs the context, so the deleter carries it, and the reader is freed
// on each way out of ReadRaw.
struct WkbReaderDeleter {
  GEOSContextHandle_t context;
  void operator()(GEOSWKBReader* reader) const { GEOSWKBReader_destroy_r(context, reader); }
};
struct WkbWriterDeleter {
  GEOSContextHandle_t context;
  void operator()(GEOSWKBWriter* writer) const { GEOSWKBWriter_destroy_r(context, writer); }
};

// Returns an unowned pointer, or nullptr with the reason left in the context. The caller must wrap
// it or take the error.
GEOSGeometry* ReadRaw(GeosContext& context, const Geometry& geometry, bool fixStructure) {
  std::unique_ptr<GEOSWKBReader, WkbReaderDeleter> reader(GEOSWKBReader_create_r(context.Handle()),
                                                          {context.Handle()});
  if (fixStructure) GEOSWKBReader_setFixStructure_r(context.Handle(), reader.get(), 1);
  return GEOSWKBReader_read_r(context.Handle(), reader.get(), geometry.Wkb().data(), geometry.Wkb().size());
}

// Walks nested collections depth first and gathers the non-empty polygons. Points and lines match
// neither branch and drop out.
void CollectPolygons(GeosContext& context, const GEOSGeometry& geometry, std::vector<GeomPtr>& parts) {
  int type = GEOSGeomTypeId_r(context.Handle(), &geometry);
  if (type == GEOS_POLYGON) {
    // Members belong to their collection, so each polygon is cloned to outlive it.
    if (!GEOSisEmpty_r(context.Handle(), &geometry))
      parts.push_back(Own(context, GEOSGeom_clone_r(context.Handle(), &geometry), "Copying a polygon"));
    return;
  }
  if (type == GEOS_MULTIPOLYGON || type == GEOS_GEOMETRYCOLLECTION) {
    int count = GEOSGetNumGeometries_r(context.Handle(), &geometry);
    for (int i = 0; i < count; ++i) CollectPolygons(context, *GEOSGetGeometryN_r(context.Handle(), &geometry, i), parts);
  }
}

}  // namespace

GeosContext::GeosContext() : handle_(GEOS_init_r()) {
  if (!handle_) throw Error(errc::kOutOfMemory, kErrorSource, "Cannot start the geometry engine");
  // GEOS keeps this object's address for the callback, so the object must stay where it is; that
  // is why copying is deleted.
  GEOSContext_setErrorMessageHandler_r(handle_, &GeosContext::OnError, this);
}

GeosContext::~GeosContext() { GEOS_finish_r(handle_); }

void GeosContext::OnError(const char* message, void* self) {
  // A later message replaces an earlier one, so a caller that wants a reason must take it before
  // the next GEOS call that may fail.
  static_cast<GeosContext*>(self)->lastError_ = message ? message : "";
}

// Emptying the text keeps an old message from being attached to a later, unrelated failure.
std::string GeosContext::TakeError() { return std::exchange(lastError_, {}); }

GeomPtr Own(GeosContext& context, GEOSGeometry* geometry, const char* operation) {
  if (!geometry) {
    std::string message = std::string(operation) + " failed";
    std::string detail = context.TakeError();
    if (!detail.empty()) message += ": " + detail;
    throw Error(errc::kHost, kErrorSource, message);
  }
  return GeomPtr(geometry, {context.Handle()});
}

PreparedPtr Prepare(GeosContext& context, const GEOSGeometry& geometry) {
  const GEOSPreparedGeometry* prepared = GEOSPrepare_r(context.Handle(), &geometry);
  if (!prepared) throw Error(errc::kHost, kErrorSource, "Cannot prepare a geometry: " + context.TakeError());
  // The prepared form refers to the geometry it was built from, which must stay alive as long as
  // the result is used.
  return PreparedPtr(prepared, {context.Handle()});
}

GeomPtr ReadWkb(GeosContext& context, const Geometry& geometry) {
  return Own(context, ReadRaw(context, geometry, false), "Reading a geometry");
}

GeomPtr TryReadWkb(GeosContext& context, const Geometry& geometry) {
  GEOSGeometry* raw = ReadRaw(context, geometry, false);
  // Drops the message, since failure is an expected answer here and the text would otherwise
  // linger in the context.
  if (!raw) context.TakeError();
  return GeomPtr(raw, {context.Handle()});
}

Geometry WriteWkb(GeosContext& context, const GEOSGeometry& geometry) {
  std::unique_ptr<GEOSWKBWriter, WkbWriterDeleter> writer(GEOSWKBWriter_create_r(context.Handle()),
                                                          {context.Handle()});
  // Writes x and y only, in little-endian order whatever the machine, so any z values are lost.
  GEOSWKBWriter_setOutputDimension_r(context.Handle(), writer.get(), 2);
  GEOSWKBWriter_setByteOrder_r(context.Handle(), writer.get(), GEOS_WKB_NDR);
  std::size_t size = 0;
  unsigned char* bytes = GEOSWKBWriter_write_r(context.Handle(), writer.get(), &geometry, &size);
  if (!bytes) throw Error(errc::kHost, kErrorSource, "Cannot write a geometry: " + context.TakeError());
  // Copies the bytes before freeing them, because GEOS allocated the buffer and has to release it
  // itself.
  std::vector<std::uint8_t> wkb(bytes, bytes + size);
  GEOSFree_r(context.Handle(), bytes);
  Envelope envelope;
  // An empty geometry has no bounds to ask for, so its envelope keeps the default values.
  if (!GEOSisEmpty_r(context.Handle(), &geometry)) {
    GEOSGeom_getXMin_r(context.Handle(), &geometry, &envelope.xmin);
    GEOSGeom_getYMin_r(context.Handle(), &geometry, &envelope.ymin);
    GEOSGeom_getXMax_r(context.Handle(), &geometry, &envelope.xmax);
    GEOSGeom_getYMax_r(context.Handle(), &geometry, &envelope.ymax);
  }
  return Geometry(std::move(wkb), envelope);
}

GeomPtr ReadPolygon(GeosContext& context, const Geometry& geometry, const RepairNotice& notice) {
  if (geometry.IsEmpty()) return nullptr;
  GEOSGeometry* raw = ReadRaw(context, geometry, false);
  // The strict read goes first, so that a repair is made and reported only for a polygon that
  // needs it.
  if (!raw) {
    // Taken before the second read, which could overwrite the reason that the notice reports.
    std::string reason = context.TakeError();
    raw = ReadRaw(context, geometry, true);
    if (!raw) throw Error(errc::kHost, kErrorSource, "Cannot read a polygon: " + context.TakeError());
    if (notice) notice("rings closed (" + reason + ")");
  }
  GeomPtr polygon(raw, {context.Handle()});
  // GEOS answers 1 for valid, 0 for invalid and 2 when the test itself fails; the last two both
  // lead to the repair.
  if (GEOSisValid_r(context.Handle(), polygon.get()) != 1) {
    char* reason = GEOSisValidReason_r(context.Handle(), polygon.get());
    std::string why = reason ? reason : "invalid";
    GEOSFree_r(context.Handle(), reason);
    // The old polygon is still owned while GEOS builds the new one from it, and is freed by the
    // assignment.
    polygon = Own(context, GEOSMakeValid_r(context.Handle(), polygon.get()), "Repairing a polygon");
    if (notice) notice("made valid (" + why + ")");
  }
  // A repair can leave lines or points beside the area, or no area at all, in which case the
  // caller gets nullptr despite a non-empty input.
  return PolygonalPart(context, std::move(polygon));
}

// Unlike ReadPolygon, this keeps points and lines and whatever a repair yields, so the result may
// be of any type.
GeomPtr ReadForPredicate(GeosContext& context, const Geometry& geometry) {
  GEOSGeometry* raw = ReadRaw(context, geometry, false);
  if (!raw) raw = ReadRaw(context, geometry, true);
  GeomPtr result = Own(context, raw, "Reading a geometry");
  if (GEOSisValid_r(context.Handle(), result.get()) != 1)
    result = Own(context, GEOSMakeValid_r(context.Handle(), result.get()), "Repairing a geometry");
  return result;
}

GeomPtr PolygonalPart(GeosContext& context, GeomPtr geometry) {
  if (!geometry || GEOSisEmpty_r(context.Handle(), geometry.get())) return nullptr;
  int type = GEOSGeomTypeId_r(context.Handle(), geometry.get());
  // Already polygonal, so it is handed back without a copy.
  if (type == GEOS_POLYGON || type == GEOS_MULTIPOLYGON) return geometry;
  std::vector<GeomPtr> parts;
  // A collection of a line, a polygon and a multipolygon of two gives three parts and becomes one
  // multipolygon; a single part is returned as a plain polygon.
  CollectPolygons(context, *geometry, parts);
  if (parts.empty()) return nullptr;
  if (parts.size() == 1) return std::move(parts.front());
  return MakeCollection(context, GEOS_MULTIPOLYGON, std::move(parts));
}

GeomPtr MakeCollection(GeosContext& context, int type, std::vector<GeomPtr> parts) {
  std::vector<GEOSGeometry*> raw;
  for (const GeomPtr& part : parts) raw.push_back(part.get());
  GEOSGeometry* collection =
      GEOSGeom_createCollection_r(context.Handle(), type, raw.data(), static_cast<unsigned>(raw.size()));
  if (collection)
    for (GeomPtr& part : parts) part.release();  // the collection owns them now
  return Own(context, collection, "Collecting geometries");
}

}  // namespace quaro::host::gdal
