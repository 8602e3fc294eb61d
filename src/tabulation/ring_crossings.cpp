#include "tabulation/ring_crossings.h"

#include <algorithm>
#include <cmath>

namespace quaro::tabulation {
namespace {

constexpr double kEpsilon = 1.1102230246251565e-16;  // half an ulp of 1
// Shewchuk's bound on the rounding of the plain orientation determinant.
constexpr double kTurnBound = (3.0 + 16.0 * kEpsilon) * kEpsilon;
// Brute force below this many edges: fewer pairs than a grid costs.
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

bool BoxesMeet(PixelPoint a, PixelPoint b, PixelPoint c, PixelPoint d) {
  return std::max(a.x, b.x) >= std::min(c.x, d.x) && std::max(c.x, d.x) >= std::min(a.x, b.x) &&
         std::max(a.y, b.y) >= std::min(c.y, d.y) && std::max(c.y, d.y) >= std::min(a.y, b.y);
}

}  // namespace

bool RingCrossings::MayMeet(const ZonePolygons& zones, std::size_t polygon) {
  return !GatherEdges(zones, polygon) || AnyPairMayMeet();
}

bool RingCrossings::GatherEdges(const ZonePolygons& zones, std::size_t polygon) {
  edges_.clear();
  ringSizes_.clear();
  std::uint32_t start = zones.FirstPoint(polygon);
  for (std::uint32_t ring = zones.polygons[polygon].firstRing; ring < zones.RingEnd(polygon); ++ring) {
    const std::uint32_t end = zones.ringEnds[ring];
    ring_.clear();
    for (std::uint32_t i = start; i < end; ++i) {
      const PixelPoint p = zones.points[i];
      if (ring_.empty() || p.x != ring_.back().x || p.y != ring_.back().y) ring_.push_back(p);
    }
    start = end;
    while (ring_.size() > 1 && ring_.back().x == ring_.front().x && ring_.back().y == ring_.front().y) ring_.pop_back();
    if (ring_.size() < 3) return false;
    const auto number = static_cast<std::uint32_t>(ringSizes_.size());
    for (std::size_t i = 0; i < ring_.size(); ++i)
      edges_.push_back({ring_[i], ring_[(i + 1) % ring_.size()], number, static_cast<std::uint32_t>(i)});
    ringSizes_.push_back(static_cast<std::uint32_t>(ring_.size()));
  }
  return true;
}

bool RingCrossings::PairMayMeet(const Edge& e, const Edge& f) const {
  if (e.ring == f.ring) {
    const std::uint32_t size = ringSizes_[e.ring];
    const Edge* before = nullptr;
    const Edge* after = nullptr;
    if ((e.index + 1) % size == f.index) {
      before = &e, after = &f;
    } else if ((f.index + 1) % size == e.index) {
      before = &f, after = &e;
    }
    if (before) {
      // Neighbours share a point; they meet elsewhere only when they fold back on a line.
      return Turn(before->a, before->b, after->b) == 0 && !GoesOn(before->a, before->b, after->b);
    }
  }
  if (!BoxesMeet(e.a, e.b, f.a, f.b)) return false;
  if (Turn(e.a, e.b, f.a) * Turn(e.a, e.b, f.b) > 0) return false;
  if (Turn(f.a, f.b, e.a) * Turn(f.a, f.b, e.b) > 0) return false;
  return true;
}

bool RingCrossings::AnyPairMayMeet() {
  const std::size_t count = edges_.size();
  auto bruteForce = [&] {
    for (std::size_t i = 0; i < count; ++i)
      for (std::size_t j = i + 1; j < count; ++j)
        if (PairMayMeet(edges_[i], edges_[j])) return true;
    return false;
  };
  if (count <= kFewEdges) return bruteForce();

  double minX = edges_[0].a.x, maxX = minX, minY = edges_[0].a.y, maxY = minY;
  for (const Edge& e : edges_) {
    minX = std::min(minX, e.a.x), maxX = std::max(maxX, e.a.x);
    minY = std::min(minY, e.a.y), maxY = std::max(maxY, e.a.y);
  }
  // About one bin an edge. The bins of a box come from a rounding that
  // never decreases as x or y grows, so two boxes that meet share a bin.
  const int side = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(count))));
  const double scaleX = maxX > minX ? side / (maxX - minX) : 0, scaleY = maxY > minY ? side / (maxY - minY) : 0;
  auto bin = [side](double v, double min, double scale) { return std::min(side - 1, static_cast<int>((v - min) * scale)); };
  const auto bins = static_cast<std::size_t>(side) * static_cast<std::size_t>(side);
  binStarts_.assign(bins + 1, 0);
  firstBin_.resize(count);
  lastBin_.resize(count);
  std::size_t entries = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const Edge& e = edges_[i];
    const int x0 = bin(std::min(e.a.x, e.b.x), minX, scaleX), x1 = bin(std::max(e.a.x, e.b.x), minX, scaleX);
    const int y0 = bin(std::min(e.a.y, e.b.y), minY, scaleY), y1 = bin(std::max(e.a.y, e.b.y), minY, scaleY);
    firstBin_[i] = static_cast<std::uint32_t>(y0 * side + x0);
    lastBin_[i] = static_cast<std::uint32_t>(y1 * side + x1);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) ++binStarts_[static_cast<std::size_t>(y * side + x) + 1];
    entries += static_cast<std::size_t>(y1 - y0 + 1) * static_cast<std::size_t>(x1 - x0 + 1);
  }
  if (entries > count * (count - 1) / 2) return bruteForce();  // long edges everywhere: the grid saves nothing
  for (std::size_t b = 0; b < bins; ++b) binStarts_[b + 1] += binStarts_[b];
  binned_.resize(entries);
  cursor_.assign(binStarts_.begin(), binStarts_.end() - 1);
  const auto side32 = static_cast<std::uint32_t>(side);
  for (std::size_t i = 0; i < count; ++i)
    for (std::uint32_t y = firstBin_[i] / side32; y <= lastBin_[i] / side32; ++y)
      for (std::uint32_t x = firstBin_[i] % side32; x <= lastBin_[i] % side32; ++x)
        binned_[cursor_[y * side32 + x]++] = static_cast<std::uint32_t>(i);
  for (std::size_t b = 0; b < bins; ++b)
    for (std::uint32_t i = binStarts_[b]; i < binStarts_[b + 1]; ++i)
      for (std::uint32_t j = i + 1; j < binStarts_[b + 1]; ++j)
        if (PairMayMeet(edges_[binned_[i]], edges_[binned_[j]])) return true;
  return false;
}

}  // namespace quaro::tabulation
