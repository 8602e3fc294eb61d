#include "engine/coefficient_lookup.h"

#include "util/number_text.h"

namespace quaro::engine {

double LookupCoefficient(const ParamDictionary& landClasses, const std::string& popDS, const std::string& classValue,
                         const std::string& unitKey) {
  try {
    int column = 0;
    // A text compare, as the option is stored: anything sorting at or after
    // "3" takes the column from the fragment's density digit.
    if (popDS >= "3") {
      if (unitKey.empty()) return kMissingCoefficient;
      column = TextToInt32(unitKey.substr(unitKey.size() - 1)) + 1;
    } else {
      column = TextToInt32(popDS) + 2;
    }
    if (!landClasses.Exists(classValue)) return kMissingCoefficient;
    const ParamFields& fields = landClasses.Item(classValue);
    if (column < 1 || static_cast<std::size_t>(column) > fields.size()) return kMissingCoefficient;
    return TextToDouble(fields[static_cast<std::size_t>(column) - 1]);
  } catch (...) {
    return kMissingCoefficient;
  }
}

}  // namespace quaro::engine
