#include "tabulation/nodata_touch_edges.h"

#include <array>
#include <cstddef>
#include <limits>

namespace quaro::tabulation {
namespace {

// A sum of doubles held exactly as non-overlapping parts, smallest first.
class ExactSum {
 public:
  void Add(double value) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count_; ++i) {
      const double sum = value + parts_[i];
      const double virtualPart = sum - value;
      const double error = (value - (sum - virtualPart)) + (parts_[i] - virtualPart);
      if (error != 0) parts_[kept++] = error;
      value = sum;
    }
    if (value != 0) parts_[kept++] = value;
    count_ = kept;
  }
  void AddProduct(double a, double b) {
    const double product = a * b;
    Add(std::fma(a, b, -product));
    Add(product);
  }
  int Sign() const { return count_ == 0 ? 0 : (parts_[count_ - 1] > 0 ? 1 : -1); }

 private:
  std::array<double, 16> parts_{};
  std::size_t count_ = 0;
};

}  // namespace

int OrientationSign(PixelPoint a, PixelPoint b, PixelPoint c) {
  const double left = (b.x - a.x) * (c.y - a.y);
  const double right = (b.y - a.y) * (c.x - a.x);
  const double determinant = left - right;
  // Beyond this bound the rounded determinant has the true sign.
  constexpr double kEpsilon = std::numeric_limits<double>::epsilon() / 2;
  constexpr double kBound = (3.0 + 16.0 * kEpsilon) * kEpsilon;
  if (std::fabs(determinant) > kBound * (std::fabs(left) + std::fabs(right)))
    return determinant > 0 ? 1 : -1;
  // bx*cy - bx*ay - ax*cy - by*cx + by*ax + ay*cx, each product exact.
  ExactSum sum;
  sum.AddProduct(b.x, c.y);
  sum.AddProduct(-b.x, a.y);
  sum.AddProduct(-a.x, c.y);
  sum.AddProduct(-b.y, c.x);
  sum.AddProduct(b.y, a.x);
  sum.AddProduct(a.y, c.x);
  return sum.Sign();
}

bool SegmentMeetsCell(PixelPoint a, PixelPoint b, const Grid& grid, int column, int row) {
  const double west = grid.originX + column * grid.cellWidth;
  const double east = grid.originX + (column + 1) * grid.cellWidth;
  const double north = grid.originY + row * -grid.cellHeight;
  const double south = grid.originY + (row + 1) * -grid.cellHeight;
  if (std::max(a.x, b.x) < west || std::min(a.x, b.x) > east) return false;
  if (std::max(a.y, b.y) < south || std::min(a.y, b.y) > north) return false;
  // Within the square's box, the segment misses only when all four corners
  // lie strictly on one side of its line.
  const int sides[] = {OrientationSign(a, b, {west, south}), OrientationSign(a, b, {east, south}),
                       OrientationSign(a, b, {east, north}), OrientationSign(a, b, {west, north})};
  int left = 0, right = 0;
  for (int side : sides) {
    left += side > 0;
    right += side < 0;
  }
  return left != 4 && right != 4;
}

}  // namespace quaro::tabulation
