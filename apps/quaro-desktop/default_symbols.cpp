/*
 * Gives a layer the next palette colour when first asked and remembers it by the layer's address,
 * so the colour holds until Keep drops the layer.
 */
#include "default_symbols.h"

#include <array>

#include "feature_drawing.h"

namespace quaro::desktop {

namespace {

const std::array<QColor, 8> kPalette{
    kDefaultFill,
    QColor(190, 232, 160, kDefaultFill.alpha()),
    QColor(170, 210, 240, kDefaultFill.alpha()),
    QColor(240, 190, 210, kDefaultFill.alpha()),
    QColor(205, 190, 240, kDefaultFill.alpha()),
    QColor(245, 235, 150, kDefaultFill.alpha()),
    QColor(170, 230, 215, kDefaultFill.alpha()),
    QColor(245, 190, 160, kDefaultFill.alpha()),
};

}  // namespace

QColor DefaultSymbols::FillOf(const host::ILayer& layer) {
  auto found = fills_.find(&layer);
  if (found != fills_.end()) return found->second;
  // Keep doesn't turn next_ back, so colours go round in order: the ninth new layer gets 8 % 8 =
  // 0, the first colour again.
  const QColor fill = kPalette[next_++ % kPalette.size()];
  fills_.emplace(&layer, fill);
  return fill;
}

void DefaultSymbols::Keep(const std::set<const host::ILayer*>& live) {
  std::erase_if(fills_, [&](const auto& entry) { return live.count(entry.first) == 0; });
}

}  // namespace quaro::desktop
