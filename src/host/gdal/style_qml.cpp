#include "host/gdal/style_qml.h"

#include <pugixml.hpp>

#include "host/gdal/xml_document_text.h"
#include "util/number_text.h"

namespace quaro::host::gdal {

namespace {

// A field name as a QGIS expression writes it: in double quotes, a double
// quote inside doubled.
std::string QuotedColumn(const std::string& name) {
  std::string out = "\"";
  for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

void Attributes(pugi::xml_node node, std::initializer_list<std::pair<const char*, std::string>> attributes) {
  for (const auto& [name, value] : attributes) node.append_attribute(name).set_value(value.c_str());
}

void AddFillSymbol(pugi::xml_node symbols, std::size_t name, const Rgb& color) {
  pugi::xml_node symbol = symbols.append_child("symbol");
  Attributes(symbol, {{"name", std::to_string(name)}, {"type", "fill"}, {"alpha", "1"}, {"clip_to_extent", "1"},
                      {"force_rhr", "0"}});
  pugi::xml_node layer = symbol.append_child("layer");
  Attributes(layer, {{"class", "SimpleFill"}, {"pass", "0"}, {"locked", "0"}, {"enabled", "1"}});
  const std::string fill = std::to_string(color.red) + "," + std::to_string(color.green) + "," +
                           std::to_string(color.blue) + ",255";
  for (const auto& [key, value] : {std::pair<const char*, std::string>{"color", fill},
                                   {"style", "solid"},
                                   {"outline_color", "35,35,35,255"},
                                   {"outline_style", "solid"},
                                   {"outline_width", "0.26"}}) {
    Attributes(layer.append_child("prop"), {{"k", key}, {"v", value}});
  }
}

// A class's filter in QGIS's expressions: "pctIS" > 9.99 AND "pctIS" <= 25;
// the first class takes its lower bound too.
std::string ClassFilter(const std::string& field, double lower, double upper, bool first) {
  const std::string column = QuotedColumn(field);
  return column + (first ? " >= " : " > ") + FormatDouble(lower) + " AND " + column + " <= " + FormatDouble(upper);
}

}  // namespace

// A rule-based renderer rather than a graduated one: QGIS's graduated
// renderer leaves features with a null value undrawn, where a rule can take
// them ("ELSE") in the desktop's neutral "No data" symbol.
std::string QgisStyleXml(const ClassBreaksRenderer& renderer) {
  pugi::xml_document document;
  document.append_child(pugi::node_doctype).set_value("qgis PUBLIC 'http://mrcc.com/qgis.dtd' 'SYSTEM'");
  pugi::xml_node qgis = document.append_child("qgis");
  Attributes(qgis, {{"version", "3.22.0"}, {"styleCategories", "Symbology"}});
  pugi::xml_node rendererNode = qgis.append_child("renderer-v2");
  Attributes(rendererNode,
             {{"type", "RuleRenderer"}, {"symbollevels", "0"}, {"enableorderby", "0"}, {"forceraster", "0"}});
  pugi::xml_node rules = rendererNode.append_child("rules");
  Attributes(rules, {{"key", "{quaro-classes}"}});
  double lower = renderer.minimum;
  for (std::size_t i = 0; i < renderer.breaks.size(); ++i) {
    const ClassBreak& item = renderer.breaks[i];
    // Each class takes the values above the bound before it.
    Attributes(rules.append_child("rule"), {{"key", "{quaro-class-" + std::to_string(i) + "}"},
                                            {"symbol", std::to_string(i)},
                                            {"label", item.label},
                                            {"filter", ClassFilter(renderer.field, lower, item.upperBound, i == 0)}});
    lower = item.upperBound;
  }
  const std::size_t noData = renderer.breaks.size();
  Attributes(rules.append_child("rule"),
             {{"key", "{quaro-no-data}"}, {"symbol", std::to_string(noData)}, {"label", kNoDataLabel}, {"filter", "ELSE"}});
  pugi::xml_node symbols = rendererNode.append_child("symbols");
  for (std::size_t i = 0; i < renderer.breaks.size(); ++i) AddFillSymbol(symbols, i, renderer.breaks[i].symbol.color);
  AddFillSymbol(symbols, noData, kNoDataColor);
  return XmlDocumentText(document);
}

}  // namespace quaro::host::gdal
