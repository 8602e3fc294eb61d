/*
 * Builds an SLD document from a class-breaks renderer: one rule per class, each with a filter on
 * its value range and a polygon symbol, then a rule for the features left over. StyleSld makes the
 * tree from the root down, and the helpers append their elements to the node they are given, so
 * the order of calls is the order in the file. The label and colour of the last rule are shared
 * with the QML style.
 */
#include "host/gdal/style_sld.h"

#include <pugixml.hpp>

#include <cstdio>

#include "host/gdal/style_qml.h"
#include "host/gdal/xml_document_text.h"
#include "util/number_text.h"

namespace quaro::host::gdal {

namespace {

// Eight characters hold "#", six digits and the closing null; the masks keep each channel to two
// digits. Red, green and blue of 200 give "#c8c8c8".
std::string HexColor(const Rgb& color) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", color.red & 0xff, color.green & 0xff, color.blue & 0xff);
  return text;
}

// Takes the text unescaped, since pugixml escapes it on saving.
void AddText(pugi::xml_node parent, const char* name, const std::string& text) {
  parent.append_child(name).text().set(text.c_str());
}

void AddSvgParameter(pugi::xml_node parent, const char* name, const std::string& value) {
  pugi::xml_node parameter = parent.append_child("se:SvgParameter");
  parameter.append_attribute("name").set_value(name);
  parameter.text().set(value.c_str());
}

void AddComparison(pugi::xml_node parent, const char* operation, const std::string& field, double value) {
  pugi::xml_node comparison = parent.append_child(operation);
  AddText(comparison, "ogc:PropertyName", field);
  AddText(comparison, "ogc:Literal", FormatDouble(value));
}

void AddSymbolizer(pugi::xml_node rule, const Rgb& color) {
  pugi::xml_node symbolizer = rule.append_child("se:PolygonSymbolizer");
  AddSvgParameter(symbolizer.append_child("se:Fill"), "fill", HexColor(color));
  pugi::xml_node stroke = symbolizer.append_child("se:Stroke");
  AddSvgParameter(stroke, "stroke", "#232323");
  AddSvgParameter(stroke, "stroke-width", "1");
}

pugi::xml_node AddRule(pugi::xml_node style, const std::string& label) {
  pugi::xml_node rule = style.append_child("se:Rule");
  AddText(rule, "se:Name", label);
  AddText(rule.append_child("se:Description"), "se:Title", label);
  return rule;
}

}  // namespace

std::string StyleSld(const std::string& layerName, const ClassBreaksRenderer& renderer) {
  pugi::xml_document document;
  // XmlDocumentText saves without an automatic declaration, so the one in the file has to be a
  // node of the document.
  pugi::xml_node declaration = document.append_child(pugi::node_declaration);
  declaration.append_attribute("version").set_value("1.0");
  declaration.append_attribute("encoding").set_value("UTF-8");
  pugi::xml_node root = document.append_child("StyledLayerDescriptor");
  // The sld namespace is the default, which is why NamedLayer and UserStyle have no prefix while
  // the se: and ogc: elements do.
  for (const auto& [name, value] :
       {std::pair<const char*, const char*>{"xmlns", "http://www.opengis.net/sld"},
        {"xmlns:ogc", "http://www.opengis.net/ogc"},
        {"xmlns:se", "http://www.opengis.net/se"},
        {"xmlns:xlink", "http://www.w3.org/1999/xlink"},
        {"xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance"},
        {"version", "1.1.0"},
        {"xsi:schemaLocation",
         "http://www.opengis.net/sld http://schemas.opengis.net/sld/1.1.0/StyledLayerDescriptor.xsd"}}) {
    root.append_attribute(name).set_value(value);
  }
  pugi::xml_node layer = root.append_child("NamedLayer");
  AddText(layer, "se:Name", layerName);
  pugi::xml_node userStyle = layer.append_child("UserStyle");
  AddText(userStyle, "se:Name", layerName);
  pugi::xml_node style = userStyle.append_child("se:FeatureTypeStyle");
  // Each class starts where the one before ended. With a minimum of 0 and breaks at 10 and 25 the
  // rules take 0 <= v <= 10 and 10 < v <= 25, so a value of 10 falls in the first only.
  double lower = renderer.minimum;
  for (std::size_t i = 0; i < renderer.breaks.size(); ++i) {
    const ClassBreak& item = renderer.breaks[i];
    pugi::xml_node rule = AddRule(style, item.label);
    pugi::xml_node both = rule.append_child("ogc:Filter").append_child("ogc:And");
    AddComparison(both, i == 0 ? "ogc:PropertyIsGreaterThanOrEqualTo" : "ogc:PropertyIsGreaterThan", renderer.field,
                  lower);
    AddComparison(both, "ogc:PropertyIsLessThanOrEqualTo", renderer.field, item.upperBound);
    AddSymbolizer(rule, item.symbol.color);
    lower = item.upperBound;
  }
  pugi::xml_node noData = AddRule(style, kNoDataLabel);
  // Takes the features no class filter matched. With no breaks at all this is the only rule, and
  // draws the whole layer.
  noData.append_child("se:ElseFilter");
  AddSymbolizer(noData, kNoDataColor);
  return XmlDocumentText(document);
}

}  // namespace quaro::host::gdal
