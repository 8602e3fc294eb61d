/*
 * Writes a map as a tree of JSON objects and reads such a tree back into layers. LayerToJson and
 * Reader::Layer mirror each other, both recursing through groups, as do RendererToJson and
 * RendererFromJson, so a key changed on one side must change on the other. Loading touches no map:
 * it builds layers with the caller's functions and returns them with a list of those that failed.
 * A file that can't be read or parsed raises, while a layer that can't be opened doesn't stop the
 * rest.
 */
#include "map_document_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

#include "host/gdal/gdal_data_source.h"
#include "util/error.h"

namespace quaro::desktop {

namespace {

constexpr const char* kSource = "quaro-desktop";
constexpr int kFormatVersion = 1;

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Of each break's symbol only the colour is stored.
QJsonObject RendererToJson(const host::ClassBreaksRenderer& renderer) {
  QJsonArray breaks;
  for (const auto& classBreak : renderer.breaks) {
    const auto& rgb = classBreak.symbol.color;
    breaks.append(QJsonObject{{"upperBound", classBreak.upperBound},
                              {"label", Q(classBreak.label)},
                              {"color", QJsonArray{rgb.red, rgb.green, rgb.blue}}});
  }
  return {{"field", Q(renderer.field)}, {"minimum", renderer.minimum}, {"breaks", breaks}};
}

// Missing or mistyped values don't raise; they become 0 or empty text. A colour of [255] reads as
// red 255, green 0, blue 0, because Qt gives an undefined value for an index past the end.
host::ClassBreaksRenderer RendererFromJson(const QJsonObject& object) {
  host::ClassBreaksRenderer renderer;
  renderer.field = object.value("field").toString().toStdString();
  renderer.minimum = object.value("minimum").toDouble();
  for (const auto& value : object.value("breaks").toArray()) {
    const QJsonObject entry = value.toObject();
    const QJsonArray color = entry.value("color").toArray();
    host::ClassBreak classBreak;
    classBreak.upperBound = entry.value("upperBound").toDouble();
    classBreak.label = entry.value("label").toString().toStdString();
    classBreak.symbol.color = {color.at(0).toInt(), color.at(1).toInt(), color.at(2).toInt()};
    renderer.breaks.push_back(std::move(classBreak));
  }
  return renderer;
}

QJsonObject LayerToJson(const host::LayerPtr& layer) {
  QJsonObject object{{"name", Q(layer->Name())}, {"visible", layer->Visible()}};
  if (auto group = host::AsGroupLayer(layer)) {
    object["kind"] = "group";
    QJsonArray members;
    for (int i = 0; i < group->Count(); ++i) members.append(LayerToJson(group->Layer(i)));
    object["layers"] = members;
    // A group has no data source of its own, so it leaves before the path is asked for.
    return object;
  }
  const host::gdal::DataSource source = host::gdal::DataSourceOf(*layer);
  object["path"] = Q(source.path);
  // Left out when empty; the reader gets an empty string for a missing key, so the opener sees the
  // same value either way.
  if (!source.layerName.empty()) object["layer"] = Q(source.layerName);
  if (auto features = host::AsFeatureLayer(layer)) {
    object["kind"] = "feature";
    // With no renderer the key is absent, and loading then keeps whatever renderer the opener gave
    // the layer.
    if (auto renderer = features->Renderer()) object["renderer"] = RendererToJson(*renderer);
    QJsonArray selection;
    // QJsonValue takes int, double or qint64, and where std::int64_t is a long the call would be
    // ambiguous without the cast.
    for (std::int64_t oid : features->SelectedOids()) selection.append(static_cast<qint64>(oid));
    object["selection"] = selection;
  } else {
    // Whatever is neither a group nor a feature layer is written as a raster. The reader tells
    // only groups apart by kind and leaves the rest to the opener.
    object["kind"] = "raster";
  }
  return object;
}

// Carries the folder and the problem list through the recursion. It holds the caller's functions
// by reference, so it mustn't outlive the LoadDocument call that makes it.
struct Reader {
  QDir folder;
  const LayerOpener& open;
  const GroupMaker& makeGroup;
  QStringList problems;

  host::LayerPtr Layer(const QJsonObject& object) {
    const std::string name = object.value("name").toString().toStdString();
    host::LayerPtr layer;
    if (object.value("kind").toString() == "group") {
      auto group = makeGroup(name);
      for (const auto& member : object.value("layers").toArray()) {
        // A member that failed is skipped and already noted in problems; the group is kept even
        // when no member opened.
        if (auto child = Layer(member.toObject())) group->Add(child);
      }
      layer = group;
    } else {
      // With the document in /maps, data/roads.shp becomes /maps/data/roads.shp; an absolute path
      // passes unchanged.
      const QString path = folder.absoluteFilePath(object.value("path").toString());
      try {
        layer = open(path.toStdString(), object.value("layer").toString().toStdString());
      } catch (const std::exception& error) {
        problems << QString("%1: %2").arg(QString::fromStdString(name), QString::fromUtf8(error.what()));
        return nullptr;
      }
    }
    // Without a stored name the layer keeps the one it was opened with.
    if (!name.empty()) layer->SetName(name);
    // A document that doesn't mention visibility gets a shown layer.
    layer->SetVisible(object.value("visible").toBool(true));
    if (auto features = host::AsFeatureLayer(layer)) {
      if (object.contains("renderer")) features->SetRenderer(RendererFromJson(object.value("renderer").toObject()));
      std::vector<std::int64_t> oids;
      for (const auto& oid : object.value("selection").toArray()) oids.push_back(oid.toInteger());
      if (!oids.empty()) features->SetSelection(std::move(oids));
    }
    return layer;
  }
};

}  // namespace

QString WithDocumentExtension(const QString& path) {
  // This also covers the longer extension, which ends in .json: town becomes town.qmd.json, while
  // town.JSON stays as it is.
  if (path.endsWith(".json", Qt::CaseInsensitive)) return path;
  return path + kDocumentExtension;
}

QJsonObject DocumentToJson(const host::IMap& map) {
  QJsonArray layers;
  for (int i = 0; i < map.LayerCount(); ++i) layers.append(LayerToJson(map.Layer(i)));
  return {{"format", "quaro-desktop document"}, {"version", kFormatVersion}, {"layers", layers}};
}

void SaveDocument(const host::IMap& map, const QString& path) {
  QSaveFile file(path);
  // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failure at
  // any of the three steps leaves an existing document as it was. The order matters: commit() is
  // reached only after the write succeeded.
  if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(DocumentToJson(map)).toJson()) < 0 ||
      !file.commit()) {
    throw Error(errc::kPathFileAccess, kSource, "Cannot write the document " + path.toStdString());
  }
}

LoadedDocument LoadDocument(const QString& path, const LayerOpener& open, const GroupMaker& makeGroup) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    throw Error(errc::kFileNotFound, kSource, "Cannot read the document " + path.toStdString());
  }
  QJsonParseError parseError;
  const QJsonDocument json = QJsonDocument::fromJson(file.readAll(), &parseError);
  // An empty layers array is accepted and loads as a document without layers; a missing one is an
  // error.
  if (parseError.error != QJsonParseError::NoError || !json.isObject() || !json.object().value("layers").isArray()) {
    throw Error(errc::kInvalidProcedureCall, kSource, "The file " + path.toStdString() + " is not a map document");
  }
  Reader reader{QFileInfo(path).absoluteDir(), open, makeGroup, {}};
  LoadedDocument loaded;
  for (const auto& value : json.object().value("layers").toArray()) {
    if (auto layer = reader.Layer(value.toObject())) loaded.layers.push_back(layer);
  }
  loaded.problems = reader.problems;
  return loaded;
}

}  // namespace quaro::desktop
