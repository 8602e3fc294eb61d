// The layer-file reader. A text that parses must come back the same
// through the writer: what the reader accepts, the writer can keep.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "host/gdal/layer_file.h"
#include "host/gdal/layer_file_reader.h"
#include "util/error.h"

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
      again.source.layerName != content.source.layerName || again.renderer != content.renderer) {
    std::abort();
  }

  // The same bytes read from a file.
  const auto path = quaro::fuzz::ScratchFolder() / "layer.lyr";
  quaro::fuzz::WriteInput(path, data, size);
  if (ReadLayerFile(path.string()).name != content.name) std::abort();
  return 0;
}
