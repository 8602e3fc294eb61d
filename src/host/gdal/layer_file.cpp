#include "host/gdal/layer_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/gdal/geopackage_output.h"
#include "host/gdal/geopackage_styles.h"
#include "host/gdal/ogr_handles.h"
#include "host/gdal/ogr_table.h"
#include "host/gdal/style_sld.h"
#include "host/gdal/xml_text.h"
#include "util/error.h"
#include "util/number_text.h"

namespace quaro::host::gdal {

namespace fs = std::filesystem;

namespace {

std::string JsonText(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
          out += escaped;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

std::string Number(double value) { return FormatDouble(value); }

// Through a temporary file of a short name of its own beside it, so that
// a name near the file system's limit still takes its file.
void WriteWhole(const fs::path& path, const std::string& content) {
  std::string temporary = (path.parent_path() / ".~XXXXXX.tmp").string();
  const int descriptor = ::mkstemps(temporary.data(), 4);
  if (descriptor < 0) throw Error(errc::kPathFileAccess, kErrorSource, "Cannot write " + path.string());
  ::fchmod(descriptor, 0644);
  std::string_view rest = content;
  bool written = true;
  while (written && !rest.empty()) {
    const ssize_t count = ::write(descriptor, rest.data(), rest.size());
    if (count < 0 && errno == EINTR) continue;
    written = count > 0;
    if (written) rest.remove_prefix(static_cast<std::size_t>(count));
  }
  written = ::close(descriptor) == 0 && written;
  std::error_code error;
  if (written) fs::rename(temporary, path, error);
  if (!written || error) {
    // A full disk leaves no half-written temporary behind.
    std::error_code ignored;
    fs::remove(temporary, ignored);
    throw Error(errc::kPathFileAccess, kErrorSource, "Cannot write " + path.string());
  }
}

// A field name as a QGIS expression writes it: in double quotes, a double
// quote inside doubled.
std::string QuotedColumn(const std::string& name) {
  std::string out = "\"";
  for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

void WriteFillSymbol(std::ostringstream& xml, std::size_t name, const Rgb& color) {
  xml << "      <symbol name=\"" << name << "\" type=\"fill\" alpha=\"1\" clip_to_extent=\"1\" force_rhr=\"0\">\n"
      << "        <layer class=\"SimpleFill\" pass=\"0\" locked=\"0\" enabled=\"1\">\n"
      << "          <prop k=\"color\" v=\"" << color.red << "," << color.green << "," << color.blue << ",255\"/>\n"
      << "          <prop k=\"style\" v=\"solid\"/>\n"
      << "          <prop k=\"outline_color\" v=\"35,35,35,255\"/>\n"
      << "          <prop k=\"outline_style\" v=\"solid\"/>\n"
      << "          <prop k=\"outline_width\" v=\"0.26\"/>\n"
      << "        </layer>\n      </symbol>\n";
}

}  // namespace

std::string LayerFileJson(const std::string& layerName, const DataSource& source,
                          const std::optional<ClassBreaksRenderer>& renderer) {
  std::ostringstream json;
  json << "{\n  \"name\": " << JsonText(layerName) << ",\n  \"dataSource\": " << JsonText(source.path)
       << ",\n  \"layerName\": " << JsonText(source.layerName) << ",\n  \"renderer\": ";
  if (!renderer) {
    json << "null\n}\n";
    return json.str();
  }
  json << "{\n    \"type\": \"classBreaks\",\n    \"field\": " << JsonText(renderer->field)
       << ",\n    \"minimum\": " << Number(renderer->minimum) << ",\n    \"breaks\": [";
  for (std::size_t i = 0; i < renderer->breaks.size(); ++i) {
    const ClassBreak& item = renderer->breaks[i];
    json << (i ? ",\n" : "\n") << "      {\"upperBound\": " << Number(item.upperBound)
         << ", \"label\": " << JsonText(item.label) << ", \"color\": [" << item.symbol.color.red << ", "
         << item.symbol.color.green << ", " << item.symbol.color.blue << "]}";
  }
  json << "\n    ]\n  }\n}\n";
  return json.str();
}

// A rule-based renderer rather than a graduated one: QGIS's graduated
// renderer leaves features with a null value undrawn, where a rule can take
// them ("ELSE") in the desktop's neutral "No data" symbol.
std::string QgisStyleXml(const ClassBreaksRenderer& renderer) {
  const std::string column = QuotedColumn(renderer.field);
  std::ostringstream xml;
  xml << "<!DOCTYPE qgis PUBLIC 'http://mrcc.com/qgis.dtd' 'SYSTEM'>\n"
      << "<qgis version=\"3.22.0\" styleCategories=\"Symbology\">\n"
      << "  <renderer-v2 type=\"RuleRenderer\" symbollevels=\"0\" enableorderby=\"0\" forceraster=\"0\">\n"
      << "    <rules key=\"{quaro-classes}\">\n";
  double lower = renderer.minimum;
  for (std::size_t i = 0; i < renderer.breaks.size(); ++i) {
    const ClassBreak& item = renderer.breaks[i];
    // Each class takes the values above the bound before it; the first one
    // its lower bound too.
    const std::string filter = column + (i == 0 ? " >= " : " > ") + Number(lower) + " AND " + column +
                               " <= " + Number(item.upperBound);
    xml << "      <rule key=\"{quaro-class-" << i << "}\" symbol=\"" << i << "\" label=\"" << XmlText(item.label)
        << "\" filter=\"" << XmlText(filter) << "\"/>\n";
    lower = item.upperBound;
  }
  const std::size_t noData = renderer.breaks.size();
  xml << "      <rule key=\"{quaro-no-data}\" symbol=\"" << noData << "\" label=\"" << kNoDataLabel
      << "\" filter=\"ELSE\"/>\n"
      << "    </rules>\n    <symbols>\n";
  for (std::size_t i = 0; i < renderer.breaks.size(); ++i) WriteFillSymbol(xml, i, renderer.breaks[i].symbol.color);
  WriteFillSymbol(xml, noData, kNoDataColor);
  xml << "    </symbols>\n  </renderer-v2>\n</qgis>\n";
  return xml.str();
}

namespace {

// Relative to the layer file's folder, so that the folder can be moved
// with its data; a path of another root stays as it is.
std::string RelativeTo(const fs::path& folder, const std::string& data) {
  std::error_code error;
  const fs::path absolute = fs::absolute(data, error);
  const fs::path base = fs::absolute(folder, error);
  if (error) return data;
  const fs::path relative = absolute.lexically_normal().lexically_relative(base.lexically_normal());
  return relative.empty() ? data : relative.string();
}

// The style inside the GeoPackage, written through the dataset that holds
// the layer (inside the run's transaction) or else the file itself.
void StoreGeoPackageStyle(const IFeatureClass& featureClass, const DataSource& source, const std::string& styleName,
                          const std::string& qml, const std::string& sld) {
  GDALDatasetH dataset = nullptr;
  OGRLayerH layer = nullptr;
  GeoPackageTransaction* transaction = nullptr;
  GdalDatasetPtr opened;
  if (const auto* stored = dynamic_cast<const OgrFeatureClass*>(&featureClass); stored && stored->Store()->IsWritable()) {
    dataset = stored->Store()->Dataset();
    layer = stored->Store()->Layer();
    transaction = stored->Store()->OuterTransaction();
  } else {
    opened = OpenVectorDataset(source.path, true);
    dataset = opened.get();
    layer = source.layerName.empty() ? GDALDatasetGetLayer(dataset, 0)
                                     : GDALDatasetGetLayerByName(dataset, source.layerName.c_str());
    if (!layer) throw Error(errc::kHost, kErrorSource, "No layer " + source.layerName + " in " + source.path);
  }
  GeoPackageStyle style;
  style.tableName = OGR_L_GetName(layer);
  style.geometryColumn = OGR_L_GetGeometryColumn(layer);
  style.styleName = styleName;
  style.qml = qml;
  style.sld = sld;
  WriteGeoPackageStyle(dataset, style, transaction);
}

}  // namespace

void WriteLayerFile(const IFeatureLayer& layer, const std::string& path, const std::string& dataSourcePath) {
  if (path.empty()) throw Error(errc::kInvalidProcedureCall, kErrorSource, "A layer file needs a path");
  DataSource source;
  FeatureClassPtr featureClass = layer.FeatureClass();
  if (featureClass) source = DataSourceOf(*featureClass);
  std::optional<ClassBreaksRenderer> renderer = layer.Renderer();
  DataSource named = source;
  // Data still to be moved goes with its layer file: both end in the
  // folder that dataSourcePath names.
  const fs::path folder = dataSourcePath.empty() ? fs::path(path).parent_path() : fs::path(dataSourcePath).parent_path();
  if (!dataSourcePath.empty()) named.path = dataSourcePath;
  if (!named.path.empty()) named.path = RelativeTo(folder, named.path);
  WriteWhole(path, LayerFileJson(layer.Name(), named, renderer));
  if (!renderer) return;
  fs::path data(source.path);
  std::string extension = data.extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == ".shp") WriteWhole(fs::path(data).replace_extension(".qml"), QgisStyleXml(*renderer));
  if (IsGeoPackagePath(source.path) && featureClass) {
    // A GeoPackage holds many layers: the style file beside it is named as
    // the layer file is, after the GeoPackage and the layer.
    const std::string qml = QgisStyleXml(*renderer);
    WriteWhole(fs::path(path).replace_extension(".qml"), qml);
    StoreGeoPackageStyle(*featureClass, source, layer.Name(), qml, StyleSld(layer.Name(), *renderer));
  }
}

}  // namespace quaro::host::gdal
