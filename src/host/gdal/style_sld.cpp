#include "host/gdal/style_sld.h"

#include <cstdio>
#include <sstream>

#include "host/gdal/layer_file.h"
#include "host/gdal/xml_text.h"
#include "util/number_text.h"

namespace quaro::host::gdal {

namespace {

std::string HexColor(const Rgb& color) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", color.red & 0xff, color.green & 0xff, color.blue & 0xff);
  return text;
}

void Comparison(std::ostringstream& sld, const char* operation, const std::string& field, double value) {
  sld << "              <ogc:" << operation << ">\n"
      << "                <ogc:PropertyName>" << XmlText(field) << "</ogc:PropertyName>\n"
      << "                <ogc:Literal>" << FormatDouble(value) << "</ogc:Literal>\n"
      << "              </ogc:" << operation << ">\n";
}

void Symbolizer(std::ostringstream& sld, const Rgb& color) {
  sld << "          <se:PolygonSymbolizer>\n"
      << "            <se:Fill>\n"
      << "              <se:SvgParameter name=\"fill\">" << HexColor(color) << "</se:SvgParameter>\n"
      << "            </se:Fill>\n"
      << "            <se:Stroke>\n"
      << "              <se:SvgParameter name=\"stroke\">#232323</se:SvgParameter>\n"
      << "              <se:SvgParameter name=\"stroke-width\">1</se:SvgParameter>\n"
      << "            </se:Stroke>\n"
      << "          </se:PolygonSymbolizer>\n";
}

void RuleStart(std::ostringstream& sld, const std::string& label) {
  sld << "        <se:Rule>\n"
      << "          <se:Name>" << XmlText(label) << "</se:Name>\n"
      << "          <se:Description>\n"
      << "            <se:Title>" << XmlText(label) << "</se:Title>\n"
      << "          </se:Description>\n";
}

}  // namespace

std::string StyleSld(const std::string& layerName, const ClassBreaksRenderer& renderer) {
  std::ostringstream sld;
  sld << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<StyledLayerDescriptor xmlns=\"http://www.opengis.net/sld\" xmlns:ogc=\"http://www.opengis.net/ogc\" "
         "xmlns:se=\"http://www.opengis.net/se\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" version=\"1.1.0\" "
         "xsi:schemaLocation=\"http://www.opengis.net/sld "
         "http://schemas.opengis.net/sld/1.1.0/StyledLayerDescriptor.xsd\">\n"
      << "  <NamedLayer>\n"
      << "    <se:Name>" << XmlText(layerName) << "</se:Name>\n"
      << "    <UserStyle>\n"
      << "      <se:Name>" << XmlText(layerName) << "</se:Name>\n"
      << "      <se:FeatureTypeStyle>\n";
  double lower = renderer.minimum;
  for (std::size_t i = 0; i < renderer.breaks.size(); ++i) {
    const ClassBreak& item = renderer.breaks[i];
    RuleStart(sld, item.label);
    sld << "          <ogc:Filter>\n"
        << "            <ogc:And>\n";
    Comparison(sld, i == 0 ? "PropertyIsGreaterThanOrEqualTo" : "PropertyIsGreaterThan", renderer.field, lower);
    Comparison(sld, "PropertyIsLessThanOrEqualTo", renderer.field, item.upperBound);
    sld << "            </ogc:And>\n"
        << "          </ogc:Filter>\n";
    Symbolizer(sld, item.symbol.color);
    sld << "        </se:Rule>\n";
    lower = item.upperBound;
  }
  RuleStart(sld, kNoDataLabel);
  sld << "          <se:ElseFilter/>\n";
  Symbolizer(sld, kNoDataColor);
  sld << "        </se:Rule>\n"
      << "      </se:FeatureTypeStyle>\n"
      << "    </UserStyle>\n"
      << "  </NamedLayer>\n"
      << "</StyledLayerDescriptor>\n";
  return sld.str();
}

}  // namespace quaro::host::gdal
