#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "host/gdal/layer_file.h"
#include "util/file_uri.h"

namespace quaro::host::gdal {

namespace {

using Json = nlohmann::ordered_json;

// A whole number without ".0", as layer files already stored have it.
Json NumberJson(double value) {
  if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
    return Json(static_cast<std::int64_t>(value));
  return Json(value);
}

std::string Token(const Json& value) {
  // A text that is not UTF-8 (a layer name from a file name in another
  // encoding) can't stop the layer file; a path never comes here as such.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string OneLine(const Json& value) {
  if (!value.is_structured()) return Token(value);
  std::string line(1, value.is_object() ? '{' : '[');
  bool first = true;
  for (auto it = value.begin(); it != value.end(); ++it, first = false) {
    if (!first) line += ", ";
    if (value.is_object()) line += Token(it.key()) + ": ";
    line += OneLine(*it);
  }
  return line + (value.is_object() ? '}' : ']');
}

// Objects over several lines, and arrays of objects with one object a
// line; other arrays on one line: each break of a renderer reads at a glance.
std::string Layout(const Json& value, std::size_t indent) {
  const bool ofObjects = value.is_array() && !value.empty() && value.front().is_object();
  if (!(value.is_object() && !value.empty()) && !ofObjects) return OneLine(value);
  const std::string inner(indent + 2, ' ');
  std::string text(1, value.is_object() ? '{' : '[');
  bool first = true;
  for (auto it = value.begin(); it != value.end(); ++it, first = false) {
    text += first ? "\n" : ",\n";
    text += inner + (value.is_object() ? Token(it.key()) + ": " + Layout(*it, indent + 2) : OneLine(*it));
  }
  return text + "\n" + std::string(indent, ' ') + (value.is_object() ? '}' : ']');
}

Json RendererJson(const ClassBreaksRenderer& renderer) {
  Json breaks = Json::array();
  for (const ClassBreak& item : renderer.breaks) {
    const Rgb& color = item.symbol.color;
    breaks.push_back({{"upperBound", NumberJson(item.upperBound)},
                      {"label", item.label},
                      {"color", {color.red, color.green, color.blue}}});
  }
  return {{"type", "classBreaks"},
          {"field", renderer.field},
          {"minimum", NumberJson(renderer.minimum)},
          {"breaks", std::move(breaks)}};
}

}  // namespace

std::string LayerFileJson(const std::string& layerName, const DataSource& source,
                          const std::optional<ClassBreaksRenderer>& renderer) {
  const Json document = {{"name", layerName},
                         {"dataSource", FileNameText(source.path)},
                         {"layerName", source.layerName},
                         {"renderer", renderer ? RendererJson(*renderer) : Json(nullptr)}};
  return Layout(document, 0) + "\n";
}

}  // namespace quaro::host::gdal
