// The layer-file reader. A text that parses must come back the same
// through the writer: what the reader accepts, the writer can keep. The
// writer keeps numbers to 15 significant digits, so they come back close,
// not bit for bit.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <optional>
#include <string>

#include "fuzz_support.h"
#include "host/gdal/layer_file.h"
#include "host/gdal/layer_file_reader.h"
#include "util/error.h"

namespace {

using quaro::host::ClassBreaksRenderer;

bool Close(double a, double b) { return a == b || std::abs(a - b) <= 1e-14 * std::max(std::abs(a), std::abs(b)); }

bool Same(const std::optional<ClassBreaksRenderer>& a, const std::optional<ClassBreaksRenderer>& b) {
  if (!a || !b) return !a && !b;
  if (a->field != b->field || !Close(a->minimum, b->minimum) || a->breaks.size() != b->breaks.size()) return false;
  for (std::size_t i = 0; i < a->breaks.size(); ++i) {
    const auto& x = a->breaks[i];
    const auto& y = b->breaks[i];
    if (!Close(x.upperBound, y.upperBound) || x.label != y.label || !(x.symbol == y.symbol)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quaro::host::gdal;
  const std::string text(reinterpret_cast<const char*>(data), size);
  LayerFileContent content;
  try {
    content = ParseLayerFile(text, "fuzz.lyr");
  } catch (const quaro::Error&) {
    return 0;  // refused with what is wrong: the reader's job
  }
  const LayerFileContent again = ParseLayerFile(LayerFileJson(content.name, content.source, content.renderer), "again");
  if (again.name != content.name || again.source.path != content.source.path ||
      again.source.layerName != content.source.layerName || !Same(again.renderer, content.renderer)) {
    std::abort();
  }

  // The same bytes read from a file.
  const auto path = quaro::fuzz::ScratchFolder() / "layer.lyr";
  quaro::fuzz::WriteInput(path, data, size);
  if (ReadLayerFile(path.string()).name != content.name) std::abort();
  return 0;
}
