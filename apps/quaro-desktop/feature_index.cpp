/*
 * One pass over the layer's outlines fills two parallel vectors, object ids and boxes, so position
 * i means the same feature in both. Boxes are floats measured from the extent's lower-left corner,
 * which keeps the numbers small and their rounding fine. Searches put their extent through the
 * same conversion before comparing.
 */
#include "feature_index.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace quaro::desktop {

namespace {

// The cast rounds to the nearest float, which may fall on the wrong side of the value; one step
// further puts the bound outside it.
float Down(double value) { return std::nextafter(static_cast<float>(value), -std::numeric_limits<float>::infinity()); }
float Up(double value) { return std::nextafter(static_cast<float>(value), std::numeric_limits<float>::infinity()); }

}  // namespace

FeatureIndex::FeatureIndex(host::IFeatureClass& featureClass) {
  const host::Envelope extent = featureClass.Extent();
  // The origin must be set before the first outline arrives, since Relative subtracts it from each
  // box.
  if (!extent.IsEmpty()) {
    originX_ = extent.xmin;
    originY_ = extent.ymin;
  }
  // Outlines are read on a few threads where the host can (a shapefile).
  featureClass.VisitOutlines(nullptr, 0, -1, [this](const host::FeatureOutline& outline) {
    if (!outline.hasShape || outline.envelope.IsEmpty()) return;
    oids_.push_back(outline.oid);
    boxes_.push_back(Relative(outline.envelope));
  });
  oids_.shrink_to_fit();
  boxes_.shrink_to_fit();
  // Object ids 7, 3, 5 give byOid_ 1, 2, 0; ids already ascending need no such list.
  if (!std::is_sorted(oids_.begin(), oids_.end())) {
    byOid_.resize(oids_.size());
    std::iota(byOid_.begin(), byOid_.end(), 0u);
    std::sort(byOid_.begin(), byOid_.end(), [this](std::uint32_t a, std::uint32_t b) { return oids_[a] < oids_[b]; });
  }
}

FeatureIndex::Bounds FeatureIndex::Relative(const host::Envelope& extent) const {
  // A point keeps equal corners, which IsPoint tests for; rounding outwards would give it a size.
  if (extent.Width() == 0 && extent.Height() == 0) {
    const auto x = static_cast<float>(extent.xmin - originX_);
    const auto y = static_cast<float>(extent.ymin - originY_);
    return {x, y, x, y};
  }
  return {Down(extent.xmin - originX_), Down(extent.ymin - originY_), Up(extent.xmax - originX_),
          Up(extent.ymax - originY_)};
}

host::Envelope FeatureIndex::Box(std::size_t i) const {
  const auto& box = boxes_[i];
  return {originX_ + box.xmin, originY_ + box.ymin, originX_ + box.xmax, originY_ + box.ymax};
}

std::optional<std::size_t> FeatureIndex::Find(std::int64_t oid) const {
  // Empty means that oids_ itself is ascending, so it can be searched directly.
  if (byOid_.empty()) {
    const auto found = std::lower_bound(oids_.begin(), oids_.end(), oid);
    if (found == oids_.end() || *found != oid) return std::nullopt;
    return static_cast<std::size_t>(found - oids_.begin());
  }
  const auto found =
      std::lower_bound(byOid_.begin(), byOid_.end(), oid, [this](std::uint32_t i, std::int64_t id) { return oids_[i] < id; });
  if (found == byOid_.end() || oids_[*found] != oid) return std::nullopt;
  return *found;
}

}  // namespace quaro::desktop
