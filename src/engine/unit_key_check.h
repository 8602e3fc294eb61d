#pragma once

// Whether the units' keys can be written whole wherever a run writes them.
// A shapefile holds at most 254 bytes of text and whole numbers of at most
// 18 characters, the sign included (a longer number is read back as a
// real one); beyond, GDAL cuts or changes the value with no more than a
// warning, and keys that differed come out alike. A run writes its keys to
// a shapefile when its output is one, and also on its way: a density run
// keeps the units' pieces in one (each key with "#" and its density class
// after it), a scenario its pieces, and a joined layer is copied to one.
// Class tables and GeoPackages hold any key.

#include <string>

#include "host/layer.h"
#include "host/progress.h"

namespace quaro::ui {
class Prompts;
}

namespace quaro::engine {

struct KeyTargets {
  bool shapefileOutput = false;
  bool densityPieces = false;
  bool scenarioPieces = false;
  bool joinedCopy = false;
};

// Reads the keys of the units taking part (the selected ones when the layer
// has a selection) where the field's type and width allow one that doesn't
// fit. Shows the first key that can't be written whole, naming it, the
// format and where the run would write it, and returns false. A cancel
// through `progress` raises the cancellation error.
bool CheckUnitKeysFit(host::IFeatureLayer& layer, const std::string& keyField, const KeyTargets& targets,
                      ui::Prompts& prompts, const host::Progress& progress);

}  // namespace quaro::engine
