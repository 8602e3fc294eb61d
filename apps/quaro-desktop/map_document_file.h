#pragma once

// The desktop's document file: JSON listing the map's layers in map order
// (top first) by file and layer name, with their names, visibility,
// renderers and selections; group layers hold their members.

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>

#include "host/map.h"

namespace quaro::desktop {

// The file dialogs' filter for documents, and the extension a saved one
// takes.
inline constexpr const char* kDocumentFilter = "Map documents (*.qmd.json *.json)";
inline constexpr const char* kDocumentExtension = ".qmd.json";
// The path with the document extension added when it has none of the
// filter's.
QString WithDocumentExtension(const QString& path);

QJsonObject DocumentToJson(const host::IMap& map);
// Raises quaro::Error when the file can't be written.
void SaveDocument(const host::IMap& map, const QString& path);

// Makes a layer from a file and layer name; raises when it can't.
using LayerOpener = std::function<host::LayerPtr(const std::string& path, const std::string& layerName)>;
using GroupMaker = std::function<host::GroupLayerPtr(const std::string& name)>;

struct LoadedDocument {
  std::vector<host::LayerPtr> layers;  // map order, top first
  QStringList problems;                // layers left out, with the reason
};

// Reads the file and opens its layers (relative paths are taken from the
// document's folder). Raises quaro::Error when the file can't be read as a
// document; a layer that can't be opened is left out and named in problems.
LoadedDocument LoadDocument(const QString& path, const LayerOpener& open, const GroupMaker& makeGroup);

}  // namespace quaro::desktop
