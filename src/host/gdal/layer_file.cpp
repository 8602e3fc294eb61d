#include "host/gdal/layer_file.h"

#include <filesystem>
#include <fstream>

#include "host/gdal/geopackage_output.h"
#include "host/gdal/geopackage_styles.h"
#include "host/gdal/ogr_handles.h"
#include "host/gdal/ogr_table.h"
#include "host/gdal/style_sld.h"
#include "util/error.h"
#include "util/utf8.h"

namespace quaro::host::gdal {

namespace fs = std::filesystem;

namespace {

void WriteWhole(const fs::path& path, const std::string& content) {
  fs::path temporary = path;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << content;
    out.flush();
    if (!out) {
      // A full disk leaves no half-written temporary behind.
      out.close();
      std::error_code ignored;
      fs::remove(temporary, ignored);
      throw Error(errc::kPathFileAccess, kErrorSource, "Cannot write " + path.string());
    }
  }
  std::error_code error;
  fs::rename(temporary, path, error);
  if (error) {
    fs::remove(temporary, error);
    throw Error(errc::kPathFileAccess, kErrorSource, "Cannot write " + path.string());
  }
}

// Relative to the layer file's folder, so that the folder can be moved
// with its data; a path of another root stays as it is. A relative path
// that is not UTF-8 is made absolute: it is written as a file: URI, which
// can't be relative.
std::string RelativeTo(const fs::path& folder, const std::string& data) {
  std::error_code error;
  const fs::path absolute = fs::absolute(data, error).lexically_normal();
  const fs::path base = fs::absolute(folder, error);
  if (error) return data;
  const fs::path relative = absolute.lexically_relative(base.lexically_normal());
  if (relative.empty()) return data;
  return IsValidUtf8(relative.string()) ? relative.string() : absolute.string();
}

// The style inside the GeoPackage, written through the dataset that holds
// the layer (inside the run's transaction) or else the file itself.
void StoreGeoPackageStyle(const IFeatureClass& featureClass, const DataSource& source, const std::string& styleName,
                          const std::string& qml, const std::string& sld) {
  GDALDatasetH dataset = nullptr;
  OGRLayerH layer = nullptr;
  GdalDatasetPtr opened;
  if (const auto* stored = dynamic_cast<const OgrFeatureClass*>(&featureClass); stored && stored->Store()->IsWritable()) {
    dataset = stored->Store()->Dataset();
    layer = stored->Store()->Layer();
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
  WriteGeoPackageStyle(dataset, style);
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
    // A GeoPackage holds many layers: the style file beside it is named
    // after the layer, as the reports are.
    const std::string qml = QgisStyleXml(*renderer);
    WriteWhole(fs::path(path).parent_path() / (layer.Name() + ".qml"), qml);
    StoreGeoPackageStyle(*featureClass, source, layer.Name(), qml, StyleSld(layer.Name(), *renderer));
  }
}

}  // namespace quaro::host::gdal
