/*
 * Turns a layer file's text into checked values and then into a drawn layer. OpenLayerFile calls
 * ReadLayerFile, which loads the text and hands it to ParseLayerFile; that pulls each required
 * member out through a Reader. No member has a default: one that is absent or of the wrong type
 * ends the reading with an Error naming the file. Members that the code doesn't ask for are passed
 * over. Only after parsing is the data source opened and the renderer's field looked up in it.
 */
#include "host/gdal/layer_file_reader.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <cpl_error.h>
#include <cpl_json.h>

#include "host/gdal/gdal_layers.h"
#include "util/error.h"
#include "util/file_uri.h"

namespace quaro::host::gdal {

namespace fs = std::filesystem;

namespace {

using JsonType = CPLJSONObject::Type;

// Holds nothing but the file's name for messages. Its methods either return a checked value or
// leave through Fail, so callers don't test results.
class Reader {
 public:
  explicit Reader(std::string origin) : origin_(std::move(origin)) {}

  [[noreturn]] void Fail(const std::string& what) const {
    throw Error(errc::kTypeMismatch, kErrorSource, "The layer file " + origin_ + " is not valid: " + what);
  }

  // A member that is present but null is returned like any other; only an absent key fails.
  // ParseLayerFile needs that difference for "renderer", where null means a layer without one.
  CPLJSONObject Member(const CPLJSONObject& object, const std::string& key, const std::string& where) const {
    for (const CPLJSONObject& child : object.GetChildren()) {
      if (child.GetName() == key) return child;
    }
    Fail(where + " has no \"" + key + "\"");
  }

  std::string Text(const CPLJSONObject& object, const std::string& key, const std::string& where) const {
    const CPLJSONObject value = Member(object, key, where);
    if (value.GetType() != JsonType::String) Fail(where + "'s \"" + key + "\" is not a text");
    return value.ToString();
  }

  // Whole numbers have to be accepted beside doubles, because the writer drops ".0": a bound of
  // 5.0 is stored as 5 and comes back as an integer. A double that isn't finite falls through to
  // the failure.
  double Number(const CPLJSONObject& value, const std::string& what) const {
    switch (value.GetType()) {
      case JsonType::Integer:
      case JsonType::Long:
        return static_cast<double>(value.ToLong());
      case JsonType::Double:
        if (std::isfinite(value.ToDouble())) return value.ToDouble();
        [[fallthrough]];
      default:
        Fail(what + " is not a number");
    }
  }

  // The size is checked before the loop indexes the three parts. Channels are compared as doubles
  // before the cast, so 128 and 128.0 pass, while 256, -1 and 12.5 fail.
  Rgb Color(const CPLJSONObject& value, const std::string& what) const {
    if (value.GetType() != JsonType::Array || value.ToArray().Size() != 3) Fail(what + " is not three numbers");
    const CPLJSONArray parts = value.ToArray();
    int channels[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
      const double channel = Number(parts[i], what);
      if (channel < 0 || channel > 255 || channel != std::floor(channel)) Fail(what + " holds a value outside 0-255");
      channels[i] = static_cast<int>(channel);
    }
    return {channels[0], channels[1], channels[2]};
  }

  // Keeps the rule that upper bounds never decrease, starting from the minimum. With a minimum of
  // 0, the bounds 0, 10, 10 pass, since equal neighbours are allowed; 10, 5 fails at break 2.
  ClassBreaksRenderer Renderer(const CPLJSONObject& object) const {
    if (object.GetType() != JsonType::Object) Fail("the renderer is neither null nor an object");
    if (Text(object, "type", "the renderer") != "classBreaks") Fail("the renderer is not of the type \"classBreaks\"");
    ClassBreaksRenderer renderer;
    renderer.field = Text(object, "field", "the renderer");
    if (renderer.field.empty()) Fail("the renderer names no field");
    renderer.minimum = Number(Member(object, "minimum", "the renderer"), "the renderer's minimum");
    const CPLJSONObject breaks = Member(object, "breaks", "the renderer");
    if (breaks.GetType() != JsonType::Array || breaks.ToArray().Size() == 0) Fail("the renderer has no list of breaks");
    double previous = renderer.minimum;
    int number = 0;
    for (const CPLJSONObject& item : breaks.ToArray()) {
      // Counted from 1, for the messages.
      const std::string where = "break " + std::to_string(++number);
      if (item.GetType() != JsonType::Object) Fail(where + " is not an object");
      ClassBreak classBreak;
      classBreak.upperBound = Number(Member(item, "upperBound", where), where + "'s upper bound");
      if (classBreak.upperBound < previous) Fail(where + "'s upper bound is below the one before it");
      previous = classBreak.upperBound;
      classBreak.label = Text(item, "label", where);
      classBreak.symbol.color = Color(Member(item, "color", where), where + "'s color");
      renderer.breaks.push_back(std::move(classBreak));
    }
    return renderer;
  }

 private:
  std::string origin_;
};

}  // namespace

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// bytes beyond ASCII can have as plain char.
bool IsLayerFilePath(const std::string& path) {
  std::string extension = fs::path(path).extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".lyr";
}

LayerFileContent ParseLayerFile(const std::string& json, const std::string& origin) {
  const Reader reader(origin);
  CPLJSONDocument document;
  // Silences GDAL's own report of a syntax error. The handler is popped before Fail can throw, or
  // it would stay installed on this thread.
  CPLPushErrorHandler(CPLQuietErrorHandler);
  const bool parsed = document.LoadMemory(json);
  CPLPopErrorHandler();
  if (!parsed) reader.Fail("it is not JSON");
  const CPLJSONObject root = document.GetRoot();
  if (root.GetType() != JsonType::Object) reader.Fail("it holds no object");

  LayerFileContent content;
  content.name = reader.Text(root, "name", "the file");
  // A path that is not UTF-8 is stored as a file: URI.
  content.source.path = PathOfFileNameText(reader.Text(root, "dataSource", "the file"));
  if (content.source.path.empty()) reader.Fail("it names no data source");
  // May be empty, unlike the path, but must be there as a text.
  content.source.layerName = reader.Text(root, "layerName", "the file");
  const CPLJSONObject renderer = reader.Member(root, "renderer", "the file");
  if (renderer.GetType() != JsonType::Null) content.renderer = reader.Renderer(renderer);
  return content;
}

LayerFileContent ReadLayerFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Error(errc::kFileNotFound, kErrorSource, "Cannot read the layer file " + path);
  std::ostringstream text;
  text << in.rdbuf();
  LayerFileContent content = ParseLayerFile(text.str(), path);
  const fs::path source(content.source.path);
  // Resolved by text alone, without following links: "../data/x.shp" in "/maps/a/l.lyr" becomes
  // "/maps/data/x.shp".
  if (source.is_relative()) content.source.path = (fs::path(path).parent_path() / source).lexically_normal().string();
  return content;
}

FeatureLayerPtr OpenLayerFile(const std::string& path) {
  const LayerFileContent content = ReadLayerFile(path);
  FeatureClassPtr featureClass = OpenFeatureClass(content.source.path, content.source.layerName);
  // Checked before the layer is built, so that the message can name both the layer file and the
  // data. A negative index means that the field isn't there.
  if (content.renderer && featureClass->FindField(content.renderer->field) < 0) {
    throw Error(errc::kTypeMismatch, kErrorSource,
                "The layer file " + path + " draws by the field " + content.renderer->field + ", which " +
                    content.source.path + " doesn't have");
  }
  auto layer = std::make_shared<GdalFeatureLayer>(std::move(featureClass), content.name);
  layer->SetRenderer(content.renderer);
  return layer;
}

}  // namespace quaro::host::gdal
