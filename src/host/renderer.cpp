/*
 * Looks a value up among breaks whose bounds must ascend, since the first match wins.
 */
#include "host/renderer.h"

namespace quaro::host {

int ClassBreaksRenderer::ClassOf(double value) const {
  if (value < minimum) return -1;
  for (std::size_t i = 0; i < breaks.size(); ++i)
    if (value <= breaks[i].upperBound) return static_cast<int>(i);
  return -1;
}

}  // namespace quaro::host
