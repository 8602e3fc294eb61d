/*
 * Takes excluded polygons away from zone shapes with GEOS. The constructor reads all excluded
 * shapes and indexes them in a tree; Subtract then finds those near a shape, unites them and
 * subtracts the union. All of this shares the one GEOS context, reader and writer held in State,
 * so an instance must not be used from several threads at once.
 */
#include "host/gdal/raster/zone_differences.h"

#include <string>

#define GEOS_USE_ONLY_R_API
#include <geos_c.h>

#include "util/error.h"

namespace quaro::host::gdal {
namespace {

struct GeometryDeleter {
  // The context that made the geometry; it has to outlive every Geom that refers to it.
  GEOSContextHandle_t context;
  void operator()(GEOSGeometry* geometry) const { GEOSGeom_destroy_r(context, geometry); }
};
using Geom = std::unique_ptr<GEOSGeometry, GeometryDeleter>;

[[noreturn]] void Fail(const char* what) {
  throw Error(errc::kHost, kErrorSource, std::string("Taking the later scenarios' polygons away failed: ") + what);
}

}  // namespace

struct ExcludedShapes::State {
  GEOSContextHandle_t context = GEOS_init_r();
  // Owns the geometries; the tree only points to them.
  std::vector<Geom> shapes;
  GEOSSTRtree* tree = nullptr;
  GEOSWKBReader* reader = nullptr;
  GEOSWKBWriter* writer = nullptr;

  State() {
    if (!context) Fail("no geometry engine");
    reader = GEOSWKBReader_create_r(context);
    writer = GEOSWKBWriter_create_r(context);
    tree = GEOSSTRtree_create_r(context, 10);
    if (!reader || !writer || !tree) Fail("out of memory");
  }
  ~State() {
    if (tree) GEOSSTRtree_destroy_r(context, tree);
    if (reader) GEOSWKBReader_destroy_r(context, reader);
    if (writer) GEOSWKBWriter_destroy_r(context, writer);
    // Cleared by hand because members are destroyed after this body, when the context would
    // already be finished.
    shapes.clear();
    GEOS_finish_r(context);
  }
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  Geom Own(GEOSGeometry* geometry, const char* what) {
    if (!geometry) Fail(what);
    return Geom(geometry, {context});
  }
  // A polygon as GEOS reads it, made valid when it is not.
  Geom Read(const Geometry& shape) {
    Geom geometry = Own(GEOSWKBReader_read_r(context, reader, shape.Wkb().data(), shape.Wkb().size()), "a shape");
    // GEOS answers 0 for invalid and 2 for an error, so anything but 1 leads to a repair.
    if (GEOSisValid_r(context, geometry.get()) != 1) geometry = Own(GEOSMakeValid_r(context, geometry.get()), "a repair");
    return geometry;
  }
};

ExcludedShapes::ExcludedShapes(const std::vector<FeatureClassPtr>& excluded) : state_(std::make_unique<State>()) {
  for (const FeatureClassPtr& featureClass : excluded) {
    if (!featureClass) continue;
    auto cursor = featureClass->Search();
    for (const Row* row = cursor->Next(); row; row = cursor->Next()) {
      if (row->Shape().IsEmpty()) continue;
      state_->shapes.push_back(state_->Read(row->Shape()));
    }
  }
  // Each shape is stored as its own item, so a query hands back the geometry itself. All inserts
  // come before the first query, which builds the tree and closes it to more.
  for (Geom& shape : state_->shapes) GEOSSTRtree_insert_r(state_->context, state_->tree, shape.get(), shape.get());
}

ExcludedShapes::~ExcludedShapes() = default;

std::vector<std::uint8_t> ExcludedShapes::Subtract(const Geometry& shape) {
  State& s = *state_;
  Geom geometry = s.Read(shape);
  std::vector<GEOSGeometry*> near;
  // The tree compares envelopes only, so near may hold shapes that do not really meet this one.
  GEOSSTRtree_query_r(
      s.context, s.tree, geometry.get(),
      [](void* item, void* found) { static_cast<std::vector<GEOSGeometry*>*>(found)->push_back(static_cast<GEOSGeometry*>(item)); },
      &near);
  // With no candidates the original bytes go back, not the repaired geometry.
  if (near.empty()) return shape.Wkb();
  std::vector<GEOSGeometry*> copies;
  // The collection will own its members, while the originals must stay in the tree for later
  // calls.
  for (GEOSGeometry* item : near) copies.push_back(GEOSGeom_clone_r(s.context, item));
  for (GEOSGeometry* copy : copies)
    if (!copy) {
      for (GEOSGeometry* other : copies) GEOSGeom_destroy_r(s.context, other);  // null is let be
      Fail("a copy");
    }
  // The collection takes the copies over.
  Geom all = s.Own(GEOSGeom_createCollection_r(s.context, GEOS_GEOMETRYCOLLECTION, copies.data(),
                                                static_cast<unsigned>(copies.size())),
                   "a collection");
  // Uniting first lets overlapping excluded polygons be taken away in one difference.
  Geom claimed = s.Own(GEOSUnaryUnion_r(s.context, all.get()), "a union");
  Geom left = s.Own(GEOSDifference_r(s.context, geometry.get(), claimed.get()), "a difference");
  if (GEOSisEmpty_r(s.context, left.get()) == 1) return {};
  std::size_t size = 0;
  unsigned char* bytes = GEOSWKBWriter_write_r(s.context, s.writer, left.get(), &size);
  if (!bytes) Fail("writing the rest");
  // Copied out so that GEOS's own buffer can be freed with its own function.
  std::vector<std::uint8_t> wkb(bytes, bytes + size);
  GEOSFree_r(s.context, bytes);
  return wkb;
}

}  // namespace quaro::host::gdal
