#pragma once

// Where each feature of a layer lies, in a few bytes a feature: its object
// id and its shape's box, read once in one pass over the layer's outlines.
// Drawing, identifying and zooming ask it which features meet an extent
// and read the shapes of those only; the shapes themselves are never kept.

#include <cstdint>
#include <optional>
#include <vector>

#include "host/table.h"

namespace quaro::desktop {

class FeatureIndex {
 public:
  // Features without a shape are left out.
  explicit FeatureIndex(host::IFeatureClass& featureClass);

  std::size_t Size() const { return oids_.size(); }
  std::int64_t Oid(std::size_t i) const { return oids_[i]; }
  // The shape's box; a little larger than the shape's own (the boxes are
  // kept in single precision, rounded outwards).
  host::Envelope Box(std::size_t i) const;
  // A feature whose shape is a single point: its box has no size.
  bool IsPoint(std::size_t i) const { return boxes_[i].xmin == boxes_[i].xmax && boxes_[i].ymin == boxes_[i].ymax; }
  // The position of the feature with this object id.
  std::optional<std::size_t> Find(std::int64_t oid) const;
  // Calls visit(i) for every feature whose box meets the extent, in the
  // layer's order.
  template <class Visit>
  void ForEachIn(const host::Envelope& extent, Visit&& visit) const;

 private:
  struct Bounds {
    float xmin, ymin, xmax, ymax;  // from the origin
  };
  Bounds Relative(const host::Envelope& extent) const;

  double originX_ = 0;
  double originY_ = 0;
  std::vector<std::int64_t> oids_;
  std::vector<Bounds> boxes_;
  // Positions by ascending object id, when the layer's order is not.
  std::vector<std::uint32_t> byOid_;
};

template <class Visit>
void FeatureIndex::ForEachIn(const host::Envelope& extent, Visit&& visit) const {
  if (extent.IsEmpty()) return;
  const Bounds query = Relative(extent);
  for (std::size_t i = 0; i < boxes_.size(); ++i) {
    const Bounds& box = boxes_[i];
    if (box.xmax >= query.xmin && box.xmin <= query.xmax && box.ymax >= query.ymin && box.ymin <= query.ymax) visit(i);
  }
}

}  // namespace quaro::desktop
