#pragma once

// Rendering: a class-breaks renderer with simple fill symbols in RGB.
// A layer without one is drawn with the host's default symbol.

#include <string>
#include <vector>

#include "host/types.h"

namespace quaro::host {

struct SimpleFillSymbol {
  Rgb color;
  bool operator==(const SimpleFillSymbol&) const = default;
};

struct ClassBreak {
  double upperBound = 0;  // values above the previous bound up to and including this one
  std::string label;
  SimpleFillSymbol symbol;
  bool operator==(const ClassBreak&) const = default;
};

struct ClassBreaksRenderer {
  std::string field;
  double minimum = 0;  // the renderer's minimum break (the host's default)
  std::vector<ClassBreak> breaks;

  // The class of a value: -1 below the minimum or above the last bound.
  int ClassOf(double value) const;
  bool operator==(const ClassBreaksRenderer&) const = default;
};

}  // namespace quaro::host
