#pragma once

// Typed filters: a field, an operator and a value, so that a value holding a
// quote can never change what a query does. A spatial filter selects by
// geometry. Both may be combined (all conditions must hold).

#include <optional>
#include <string>
#include <vector>

#include "host/geometry.h"
#include "host/types.h"

namespace quaro::host {

enum class CompareOp { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual, StartsWith };

struct AttributeCondition {
  std::string field;
  CompareOp op = CompareOp::Equal;
  Value value;
};

enum class SpatialRelation { Intersects };

struct SpatialCondition {
  Geometry geometry;
  SpatialRelation relation = SpatialRelation::Intersects;
};

struct QueryFilter {
  std::vector<AttributeCondition> attributes;
  std::optional<SpatialCondition> spatial;

  bool IsEmpty() const { return attributes.empty() && !spatial; }

  static QueryFilter Where(std::string field, CompareOp op, Value value) {
    QueryFilter filter;
    filter.attributes.push_back({std::move(field), op, std::move(value)});
    return filter;
  }
  static QueryFilter Intersecting(Geometry geometry) {
    QueryFilter filter;
    filter.spatial = SpatialCondition{std::move(geometry), SpatialRelation::Intersects};
    return filter;
  }
};

}  // namespace quaro::host
