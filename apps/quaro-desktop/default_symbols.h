#pragma once

// The default symbol of feature layers without a renderer: each layer gets
// its own light, see-through fill, the first the sand colour, so that
// stacked layers stay apart and a grid below still shows. The map view and
// the table of contents share one set.

#include <QColor>

#include <map>
#include <set>

#include "host/layer.h"

namespace quaro::desktop {

class DefaultSymbols {
 public:
  QColor FillOf(const host::ILayer& layer);
  // Forgets the layers that are gone.
  void Keep(const std::set<const host::ILayer*>& live);

 private:
  std::map<const host::ILayer*, QColor> fills_;
  std::size_t next_ = 0;
};

}  // namespace quaro::desktop
