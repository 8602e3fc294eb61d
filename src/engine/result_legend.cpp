#include "engine/result_legend.h"

namespace quaro::engine {

host::ClassBreaksRenderer ResultLegend() {
  host::ClassBreaksRenderer renderer;
  renderer.field = kPercentField;
  // 9.99, not 10: with the two decimals of "pctIS" every value under 10
  // falls in the first class and exactly 10 in the second.
  renderer.breaks = {
      {9.99, "< 10%", {{170, 255, 0}}},
      {25, "10% - 25%", {{255, 255, 190}}},
      {100, "> 25%", {{255, 0, 0}}},
  };
  return renderer;
}

}  // namespace quaro::engine
