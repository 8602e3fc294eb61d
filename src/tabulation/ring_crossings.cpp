#include "tabulation/ring_crossings.h"

#include <algorithm>
#include <cmath>

namespace quaro::tabulation {
namespace {

constexpr double kEpsilon = 1.1102230246251565e-16;  // half an ulp of 1
// Shewchuk's bound on the rounding of the plain orientation determinant.
constexpr double kTurnBound = (3.0 + 16.0 * kEpsilon) * kEpsilon;
// Every pair looked at below this many edges: fewer than chains cost.
constexpr std::size_t kFewEdges = 24;

// The side c lies on of the line a -> b (1 left, -1 right), 0 when it is
// on the line or rounding can't tell.
int Turn(PixelPoint a, PixelPoint b, PixelPoint c) {
  const double left = (a.x - c.x) * (b.y - c.y);
  const double right = (a.y - c.y) * (b.x - c.x);
  const double det = left - right;
  auto sign = [](double v) { return v > 0 ? 1 : v < 0 ? -1 : 0; };
  double sum = 0;
  if (left > 0) {
    if (right <= 0) return sign(det);
    sum = left + right;
  } else if (left < 0) {
    if (right >= 0) return sign(det);
    sum = -left - right;
  } else {
    return sign(det);
  }
  const double bound = kTurnBound * sum;
  return det >= bound || -det >= bound ? sign(det) : 0;
}

// Whether b -> c goes on past b in the direction a -> b (a, b, c on a line).
bool GoesOn(PixelPoint a, PixelPoint b, PixelPoint c) {
  const double x = (b.x - a.x) * (c.x - b.x);
  const double y = (b.y - a.y) * (c.y - b.y);
  return x + y > 8 * kEpsilon * (std::fabs(x) + std::fabs(y));
}

}  // namespace

bool RingCrossings::MayMeet(const ZonePolygons& zones, std::size_t polygon) {
  return !GatherEdges(zones, polygon) || AnyPairMayMeet();
}

// The edges of every ring, without repeated points, and their chains;
// false when a ring folds back on itself at a point, has fewer than three
// points or a point that is no number.
bool RingCrossings::GatherEdges(const ZonePolygons& zones, std::size_t polygon) {
  edges_.clear();
  chains_.clear();
  std::uint32_t start = zones.FirstPoint(polygon);
  for (std::uint32_t ring = zones.polygons[polygon].firstRing; ring < zones.RingEnd(polygon); ++ring) {
    const std::uint32_t end = zones.ringEnds[ring];
    ring_.clear();
    for (std::uint32_t i = start; i < end; ++i) {
      const PixelPoint p = zones.points[i];
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
      if (ring_.empty() || p.x != ring_.back().x || p.y != ring_.back().y) ring_.push_back(p);
    }
    start = end;
    while (ring_.size() > 1 && ring_.back().x == ring_.front().x && ring_.back().y == ring_.front().y) ring_.pop_back();
    const std::size_t size = ring_.size();
    if (size < 3) return false;
    const auto first = static_cast<std::uint32_t>(edges_.size());
    int sx = 0, sy = 0;  // the quadrant the ring's last chain heads into, 0 on an axis not yet known
    for (std::size_t i = 0; i < size; ++i) {
      const PixelPoint a = ring_[i], b = ring_[i + 1 == size ? 0 : i + 1], c = ring_[i + 2 >= size ? i + 2 - size : i + 2];
      // Following edges share b; they meet elsewhere only when they fold back on a line.
      if (!GoesOn(a, b, c) && Turn(a, b, c) == 0) return false;
      const auto next = static_cast<std::uint32_t>(i + 1 == size ? first : first + i + 1);
      const Box box{std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y)};
      const auto index = static_cast<std::uint32_t>(edges_.size());
      edges_.push_back({a, b, box.minX, box.maxX, box.minY, box.maxY, next});
      // Chains: edges that all head into one quadrant.
      const int ex = b.x > a.x ? 1 : b.x < a.x ? -1 : 0, ey = b.y > a.y ? 1 : b.y < a.y ? -1 : 0;
      if (i == 0 || (ex != 0 && sx != 0 && ex != sx) || (ey != 0 && sy != 0 && ey != sy)) {
        chains_.push_back({index, index + 1, box});
        sx = ex, sy = ey;
        continue;
      }
      Chain& chain = chains_.back();
      chain.end = index + 1;
      chain.box.minX = std::min(chain.box.minX, box.minX), chain.box.maxX = std::max(chain.box.maxX, box.maxX);
      chain.box.minY = std::min(chain.box.minY, box.minY), chain.box.maxY = std::max(chain.box.maxY, box.maxY);
      if (sx == 0) sx = ex;
      if (sy == 0) sy = ey;
    }
  }
  return true;
}

bool RingCrossings::PairMayMeet(std::uint32_t i, std::uint32_t j) const {
  const Edge& e = edges_[i];
  const Edge& f = edges_[j];
  if (e.maxX < f.minX || f.maxX < e.minX || e.maxY < f.minY || f.maxY < e.minY) return false;
  if (e.next == j || f.next == i) return false;  // following edges: looked at when gathered
  if (Turn(e.a, e.b, f.a) * Turn(e.a, e.b, f.b) > 0) return false;
  if (Turn(f.a, f.b, e.a) * Turn(f.a, f.b, e.b) > 0) return false;
  return true;
}

// The chain's edges whose boxes meet the box: along a chain x and y each
// only grow or only fall, so they follow each other.
std::pair<std::uint32_t, std::uint32_t> RingCrossings::EdgesWithin(const Chain& chain, const Box& box) const {
  auto first = edges_.begin() + chain.first, end = edges_.begin() + chain.end;
  // Cuts [first, end) down to the edges whose [low, high] meets [min, max]
  // on one axis, low and high growing (or falling) along the chain.
  auto cut = [&](auto low, auto high, double min, double max) {
    if (low(*first) <= low(*(end - 1))) {
      first = std::partition_point(first, end, [&](const Edge& e) { return high(e) < min; });
      end = std::partition_point(first, end, [&](const Edge& e) { return low(e) <= max; });
    } else {
      first = std::partition_point(first, end, [&](const Edge& e) { return low(e) > max; });
      end = std::partition_point(first, end, [&](const Edge& e) { return high(e) >= min; });
    }
  };
  cut([](const Edge& e) { return e.minX; }, [](const Edge& e) { return e.maxX; }, box.minX, box.maxX);
  if (first != end) cut([](const Edge& e) { return e.minY; }, [](const Edge& e) { return e.maxY; }, box.minY, box.maxY);
  return {static_cast<std::uint32_t>(first - edges_.begin()), static_cast<std::uint32_t>(end - edges_.begin())};
}

bool RingCrossings::AnyPairMayMeet() {
  const auto count = static_cast<std::uint32_t>(edges_.size());
  if (count <= kFewEdges) {
    for (std::uint32_t i = 0; i < count; ++i)
      for (std::uint32_t j = i + 1; j < count; ++j)
        if (PairMayMeet(i, j)) return true;
    return false;
  }
  // A chain whose edges all head into one quadrant never meets itself; two
  // chains meet only where their boxes do.
  order_.resize(chains_.size());
  for (std::uint32_t c = 0; c < chains_.size(); ++c) order_[c] = c;
  std::sort(order_.begin(), order_.end(),
            [&](std::uint32_t a, std::uint32_t b) { return chains_[a].box.minX < chains_[b].box.minX; });
  for (std::size_t k = 0; k < order_.size(); ++k) {
    const Chain& a = chains_[order_[k]];
    for (std::size_t l = k + 1; l < order_.size() && chains_[order_[l]].box.minX <= a.box.maxX; ++l) {
      const Chain& b = chains_[order_[l]];
      if (b.box.maxY < a.box.minY || a.box.maxY < b.box.minY) continue;
      const Box common{std::max(a.box.minX, b.box.minX), std::min(a.box.maxX, b.box.maxX),
                       std::max(a.box.minY, b.box.minY), std::min(a.box.maxY, b.box.maxY)};
      const auto [aFirst, aEnd] = EdgesWithin(a, common);
      const auto [bFirst, bEnd] = EdgesWithin(b, common);
      for (std::uint32_t i = aFirst; i < aEnd; ++i)
        for (std::uint32_t j = bFirst; j < bEnd; ++j)
          if (PairMayMeet(i, j)) return true;
    }
  }
  return false;
}

}  // namespace quaro::tabulation
