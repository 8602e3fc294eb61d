/*
 * Builds the field list of an in-memory feature class and adds what a plain table lacks: a shape
 * per row, an extent and a spatial test. Rows are kept in the row set of the table base.
 */
#include "host/memory/memory_feature_class.h"

namespace quaro::host {
namespace {

std::vector<FieldDef> FeatureFields(GeometryType shapeType, const SpatialReference& spatialReference,
                                    std::vector<FieldDef> attributes) {
  FieldDef shape;
  shape.name = "Shape";
  shape.type = FieldType::Geometry;
  shape.geometryType = shapeType;
  shape.spatialReference = spatialReference;
  // Both go in front in one insert, so attributes {A, B} become object id, Shape, A, B.
  attributes.insert(attributes.begin(), {ObjectIdField(), shape});
  return attributes;
}

}  // namespace

MemoryFeatureClass::MemoryFeatureClass(std::string name, GeometryType shapeType, std::vector<FieldDef> attributes,
                                       SpatialReference spatialReference)
    : MemoryTableBase(std::move(name), FeatureFields(shapeType, spatialReference, std::move(attributes)), 2),
      shapeType_(shapeType),
      spatialReference_(std::move(spatialReference)) {}

Envelope MemoryFeatureClass::Extent() const {
  // Computed afresh from all rows on each call; a class without rows gives a default Envelope.
  Envelope extent;
  rows_.ForEach([&](const Row& row) { extent.Expand(row.Shape().GetEnvelope()); });
  return extent;
}

std::int64_t MemoryFeatureClass::AddFeature(Geometry shape, const std::vector<Value>& attributes) {
  Row row = Buffer(attributes);
  row.SetShape(std::move(shape));
  return rows_.Add(row);
}

bool MemoryFeatureClass::PassesSpatial(const Row& row, const SpatialCondition& condition) const {
  // A triangle (0,0), (10,0), (0,10) has the envelope 0..10 by 0..10, so a filter square 8..9 by
  // 8..9 passes although it lies outside the triangle.
  return row.Shape().GetEnvelope().Intersects(condition.geometry.GetEnvelope());
}

MemoryFeatureClassPtr MakeFeatureClass(std::string name, GeometryType shapeType, const std::vector<FieldSpec>& fields,
                                       SpatialReference spatialReference) {
  return std::make_shared<MemoryFeatureClass>(std::move(name), shapeType, ToFieldDefs(fields),
                                              std::move(spatialReference));
}

}  // namespace quaro::host
