#pragma once

// GEOS through its reentrant C API: one context per operation (or per
// thread), geometries owned by unique_ptr with a deleter bound to their
// context, and polygons read from the contract's well-known binary with
// repairs recorded.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#define GEOS_USE_ONLY_R_API
#include <geos_c.h>

#include "host/geometry.h"

namespace quaro::host::gdal {

class GeosContext {
 public:
  GeosContext();
  ~GeosContext();
  GeosContext(const GeosContext&) = delete;
  GeosContext& operator=(const GeosContext&) = delete;

  GEOSContextHandle_t Handle() const { return handle_; }
  // The last error GEOS reported in this context, then cleared.
  std::string TakeError();

 private:
  static void OnError(const char* message, void* self);
  GEOSContextHandle_t handle_;
  std::string lastError_;
};

struct GeosGeometryDeleter {
  GEOSContextHandle_t context = nullptr;
  void operator()(GEOSGeometry* geometry) const { GEOSGeom_destroy_r(context, geometry); }
};
using GeomPtr = std::unique_ptr<GEOSGeometry, GeosGeometryDeleter>;

struct GeosPreparedDeleter {
  GEOSContextHandle_t context = nullptr;
  void operator()(const GEOSPreparedGeometry* prepared) const { GEOSPreparedGeom_destroy_r(context, prepared); }
};
using PreparedPtr = std::unique_ptr<const GEOSPreparedGeometry, GeosPreparedDeleter>;

struct GeosTreeDeleter {
  GEOSContextHandle_t context = nullptr;
  void operator()(GEOSSTRtree* tree) const { GEOSSTRtree_destroy_r(context, tree); }
};
using TreePtr = std::unique_ptr<GEOSSTRtree, GeosTreeDeleter>;

// Takes ownership of a geometry GEOS returned; raises quaro::Error with
// GEOS's message when it returned nullptr.
GeomPtr Own(GeosContext& context, GEOSGeometry* geometry, const char* operation);
PreparedPtr Prepare(GeosContext& context, const GEOSGeometry& geometry);

// A collection of the given type that takes the parts over.
GeomPtr MakeCollection(GeosContext& context, int type, std::vector<GeomPtr> parts);

// Reads a geometry as it is; raises when the binary can't be read.
GeomPtr ReadWkb(GeosContext& context, const Geometry& geometry);
// The same, nullptr when the binary can't be read as it is.
GeomPtr TryReadWkb(GeosContext& context, const Geometry& geometry);
Geometry WriteWkb(GeosContext& context, const GEOSGeometry& geometry);

// Called with a description of each repair made to an input polygon.
using RepairNotice = std::function<void(const std::string& what)>;

// Reads a polygon for overlay work: unclosed rings are closed and invalid
// polygons made valid (GEOSMakeValid_r), keeping their polygonal parts;
// each repair is reported. nullptr for an empty geometry.
GeomPtr ReadPolygon(GeosContext& context, const Geometry& geometry, const RepairNotice& notice);

// Reads any geometry for a spatial test: rings are closed and invalid
// polygons made valid silently (the test needs an answer, not a repair).
GeomPtr ReadForPredicate(GeosContext& context, const Geometry& geometry);

// The polygons and multipolygons inside a result (collections flattened),
// as one (multi)polygon; nullptr when there is no area.
GeomPtr PolygonalPart(GeosContext& context, GeomPtr geometry);

}  // namespace quaro::host::gdal
