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

// The points of every ring without repeats, each the start of an edge, and
// the edges' chains; false when a ring folds back on itself at a point, has
// fewer than three points or a point that is no number.
bool RingCrossings::GatherEdges(const ZonePolygons& zones, std::size_t polygon) {
  points_.clear();
  next_.clear();
  chains_.clear();
  std::uint32_t start = zones.FirstPoint(polygon);
  for (std::uint32_t ring = zones.polygons[polygon].firstRing; ring < zones.RingEnd(polygon); ++ring) {
    const std::uint32_t end = zones.ringEnds[ring];
    const auto first = static_cast<std::uint32_t>(points_.size());
    for (std::uint32_t i = start; i < end; ++i) {
      const PixelPoint p = zones.points[i];
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
      if (points_.size() == first || p.x != points_.back().x || p.y != points_.back().y) points_.push_back(p);
    }
    start = end;
    while (points_.size() > first + 1 && points_.back().x == points_[first].x && points_.back().y == points_[first].y)
      points_.pop_back();
    const auto size = static_cast<std::uint32_t>(points_.size()) - first;
    if (size < 3) return false;
    for (std::uint32_t k = 0; k < size; ++k) next_.push_back(k + 1 == size ? first : first + k + 1);
    int sx = 0, sy = 0;  // the quadrant the ring's last chain heads into, 0 on an axis not yet known
    for (std::uint32_t i = first; i < first + size; ++i) {
      const PixelPoint a = points_[i], b = points_[next_[i]], c = points_[next_[next_[i]]];
      // Following edges share b; they meet elsewhere only when they fold back on a line.
      if (!GoesOn(a, b, c) && Turn(a, b, c) == 0) return false;
      const Box box = BoxOf(i);
      // Chains: edges that all head into one quadrant.
      const int ex = b.x > a.x ? 1 : b.x < a.x ? -1 : 0, ey = b.y > a.y ? 1 : b.y < a.y ? -1 : 0;
      if (i == first || (ex != 0 && sx != 0 && ex != sx) || (ey != 0 && sy != 0 && ey != sy)) {
        chains_.push_back({i, i + 1, box});
        sx = ex, sy = ey;
        continue;
      }
      Chain& chain = chains_.back();
      chain.end = i + 1;
      chain.box.minX = std::min(chain.box.minX, box.minX), chain.box.maxX = std::max(chain.box.maxX, box.maxX);
      chain.box.minY = std::min(chain.box.minY, box.minY), chain.box.maxY = std::max(chain.box.maxY, box.maxY);
      if (sx == 0) sx = ex;
      if (sy == 0) sy = ey;
    }
  }
  return true;
}

RingCrossings::Box RingCrossings::BoxOf(std::uint32_t edge) const {
  const PixelPoint a = points_[edge], b = points_[next_[edge]];
  return {std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y)};
}

bool RingCrossings::PairMayMeet(std::uint32_t i, std::uint32_t j) const {
  if (next_[i] == j || next_[j] == i) return false;  // following edges: looked at when gathered
  const PixelPoint a = points_[i], b = points_[next_[i]], c = points_[j], d = points_[next_[j]];
  if (std::max(a.x, b.x) < std::min(c.x, d.x) || std::max(c.x, d.x) < std::min(a.x, b.x) ||
      std::max(a.y, b.y) < std::min(c.y, d.y) || std::max(c.y, d.y) < std::min(a.y, b.y))
    return false;
  if (Turn(a, b, c) * Turn(a, b, d) > 0) return false;
  if (Turn(c, d, a) * Turn(c, d, b) > 0) return false;
  return true;
}

// The chain's edges whose boxes meet the box: along a chain x and y each
// only grow or only fall, so they follow each other.
std::pair<std::uint32_t, std::uint32_t> RingCrossings::EdgesWithin(const Chain& chain, const Box& box) const {
  std::uint32_t first = chain.first, end = chain.end;
  // The first edge of [from, to) for which the test fails, the test holding
  // for a leading run of the edges.
  auto split = [&](std::uint32_t from, std::uint32_t to, auto&& holds) {
    while (from < to) {
      const std::uint32_t middle = from + (to - from) / 2;
      if (holds(BoxOf(middle)))
        from = middle + 1;
      else
        to = middle;
    }
    return from;
  };
  // Cuts [first, end) down to the edges whose [low, high] meets [min, max]
  // on one axis, low and high growing (or falling) along the chain.
  auto cut = [&](auto low, auto high, double min, double max) {
    if (low(BoxOf(first)) <= low(BoxOf(end - 1))) {
      first = split(first, end, [&](const Box& e) { return high(e) < min; });
      end = split(first, end, [&](const Box& e) { return low(e) <= max; });
    } else {
      first = split(first, end, [&](const Box& e) { return low(e) > max; });
      end = split(first, end, [&](const Box& e) { return high(e) >= min; });
    }
  };
  cut([](const Box& e) { return e.minX; }, [](const Box& e) { return e.maxX; }, box.minX, box.maxX);
  if (first != end) cut([](const Box& e) { return e.minY; }, [](const Box& e) { return e.maxY; }, box.minY, box.maxY);
  return {first, end};
}

bool RingCrossings::AnyPairMayMeet() {
  const auto count = static_cast<std::uint32_t>(points_.size());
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
