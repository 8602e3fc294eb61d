// The desktop's document reader. Layers open as in-memory ones (a path
// ending in "missing" can't be opened), so the fuzzer reaches the reading
// of names, groups, renderers and selections without touching real data.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "host/memory/memory_feature_layer.h"
#include "host/memory/memory_group_layer.h"
#include "map_document_file.h"
#include "util/error.h"

namespace {

quaro::host::LayerPtr OpenLayer(const std::string& path, const std::string& layerName) {
  if (path.ends_with("missing")) throw quaro::Error(53, "fuzz", "File not found");
  return quaro::host::MakePolygonLayer(layerName.empty() ? "layer" : layerName, {});
}

quaro::host::GroupLayerPtr MakeGroup(const std::string& name) {
  return std::make_shared<quaro::host::MemoryGroupLayer>(name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto path = quaro::fuzz::ScratchFolder() / "map.qmd.json";
  quaro::fuzz::WriteInput(path, data, size);
  try {
    quaro::desktop::LoadDocument(QString::fromStdString(path.string()), OpenLayer, MakeGroup);
  } catch (const quaro::Error&) {
    // Not a document: the reader says so, which is what it should do.
  }
  return 0;
}
