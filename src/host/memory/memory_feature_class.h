#pragma once

// An in-memory feature class: the object id at position 0, "Shape" at 1,
// then the attribute fields. The extent is the union of the shapes'
// envelopes.

#include <memory>
#include <string>
#include <vector>

#include "host/memory/memory_table.h"

namespace quaro::host {

class MemoryFeatureClass final : public MemoryTableBase<IFeatureClass> {
 public:
  MemoryFeatureClass(std::string name, GeometryType shapeType, std::vector<FieldDef> attributes,
                     SpatialReference spatialReference = {});

  GeometryType ShapeType() const override { return shapeType_; }
  std::string ShapeFieldName() const override { return "Shape"; }
  SpatialReference GetSpatialReference() const override { return spatialReference_; }
  void SetSpatialReference(SpatialReference spatialReference) { spatialReference_ = std::move(spatialReference); }
  Envelope Extent() const override;

  bool IsJoined() const override { return joined_; }
  void SetJoined(bool joined) { joined_ = joined; }

  // Test filling: a shape and the attribute values in field order.
  std::int64_t AddFeature(Geometry shape, const std::vector<Value>& attributes = {});

 private:
  // Envelopes only: the memory host has no geometry engine, so a shape
  // whose envelope meets the filter's counts as intersecting.
  bool PassesSpatial(const Row& row, const SpatialCondition& condition) const override;

  GeometryType shapeType_;
  SpatialReference spatialReference_;
  bool joined_ = false;
};

using MemoryFeatureClassPtr = std::shared_ptr<MemoryFeatureClass>;

MemoryFeatureClassPtr MakeFeatureClass(std::string name, GeometryType shapeType, const std::vector<FieldSpec>& fields,
                                       SpatialReference spatialReference = {});

}  // namespace quaro::host
