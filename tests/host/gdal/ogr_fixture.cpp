/*
 * Builds small vector files through OGR's C API, reads layers back as plain strings and numbers,
 * and turns WKT into geometries. WKT goes through one parsing helper that returns an owning
 * pointer; the geometry is then handed to a feature, exported as WKB or merged into a union. The
 * writer creates fields before features, because values are matched to fields by position. A
 * failed open, layer creation, parse or feature write ends in std::runtime_error.
 */
#include "ogr_fixture.h"

#include <stdexcept>

#include "host/gdal/gdal_handles.h"

namespace quaro::test {

namespace {

using DatasetPtr = host::gdal::GdalDatasetPtr;
using GeometryPtr = host::gdal::OgrGeometryPtr;
using FeaturePtr = host::gdal::OgrFeaturePtr;

GeometryPtr FromWkt(const std::string& wkt) {
  OGRGeometryH geometry = nullptr;
  // OGR moves this pointer past the text it has parsed, so it gets a separate variable; the cast
  // only satisfies the C signature.
  char* text = const_cast<char*>(wkt.c_str());
  if (OGR_G_CreateFromWkt(&text, nullptr, &geometry) != OGRERR_NONE) throw std::runtime_error("bad WKT " + wkt);
  return GeometryPtr(geometry);
}

}  // namespace

void WriteOgrLayer(const std::filesystem::path& path, const char* driverName, const std::string& layerName,
                   OGRwkbGeometryType type, int epsg, const std::vector<OgrFieldSpec>& fields,
                   const std::vector<OgrFeatureSpec>& features) {
  GDALAllRegister();
  GDALDriverH driver = GDALGetDriverByName(driverName);
  // An existing GeoPackage is opened for update, so a second call adds a layer beside those
  // already there; otherwise a new dataset is created, with zero size and bands because it holds
  // vectors only.
  DatasetPtr dataset(std::filesystem::exists(path) && std::string(driverName) == "GPKG"
                         ? GDALOpenEx(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_UPDATE, nullptr, nullptr, nullptr)
                         : GDALCreate(driver, path.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
  if (!dataset) throw std::runtime_error("cannot create " + path.string());
  OGRSpatialReferenceH srs = nullptr;
  if (epsg) {
    srs = OSRNewSpatialReference(nullptr);
    OSRImportFromEPSG(srs, epsg);
    // Keeps x as easting or longitude. Without it, EPSG:4326 would follow the authority's order,
    // latitude first.
    OSRSetAxisMappingStrategy(srs, OAMS_TRADITIONAL_GIS_ORDER);
  }
  OGRLayerH layer = GDALDatasetCreateLayer(dataset.get(), layerName.c_str(), srs, type, nullptr);
  if (srs) OSRRelease(srs);
  if (!layer) throw std::runtime_error("cannot create layer " + layerName);
  for (const OgrFieldSpec& spec : fields) {
    OGRFieldDefnH field = OGR_Fld_Create(spec.name.c_str(), spec.type);
    OGR_Fld_SetWidth(field, spec.width);
    OGR_Fld_SetPrecision(field, spec.precision);
    // TRUE lets the driver adapt a definition it cannot store exactly. The layer copies the
    // definition, so ours is destroyed right after.
    OGR_L_CreateField(layer, field, TRUE);
    OGR_Fld_Destroy(field);
  }
  for (const OgrFeatureSpec& spec : features) {
    FeaturePtr feature(OGR_F_Create(OGR_L_GetLayerDefn(layer)));
    // The feature takes ownership of the geometry, hence release(). Empty WKT leaves the feature
    // without geometry.
    if (!spec.wkt.empty()) OGR_F_SetGeometryDirectly(feature.get(), FromWkt(spec.wkt).release());
    // Value i goes to field i. A monostate matches none of the branches, so that field stays
    // unset.
    for (std::size_t i = 0; i < spec.values.size(); ++i) {
      int index = static_cast<int>(i);
      const OgrValue& value = spec.values[i];
      if (auto* whole = std::get_if<std::int64_t>(&value)) OGR_F_SetFieldInteger64(feature.get(), index, *whole);
      else if (auto* real = std::get_if<double>(&value)) OGR_F_SetFieldDouble(feature.get(), index, *real);
      else if (auto* text = std::get_if<std::string>(&value)) OGR_F_SetFieldString(feature.get(), index, text->c_str());
    }
    if (OGR_L_CreateFeature(layer, feature.get()) != OGRERR_NONE) throw std::runtime_error("cannot write feature");
  }
}

OgrLayerContent ReadOgrLayer(const std::filesystem::path& path, const std::string& layerName) {
  GDALAllRegister();
  DatasetPtr dataset(GDALOpenEx(path.c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr));
  if (!dataset) throw std::runtime_error("cannot open " + path.string());
  OGRLayerH layer = layerName.empty() ? GDALDatasetGetLayer(dataset.get(), 0)
                                      : GDALDatasetGetLayerByName(dataset.get(), layerName.c_str());
  OgrLayerContent content;
  OGRFeatureDefnH defn = OGR_L_GetLayerDefn(layer);
  for (int i = 0; i < OGR_FD_GetFieldCount(defn); ++i) {
    OGRFieldDefnH field = OGR_FD_GetFieldDefn(defn, i);
    content.fieldNames.push_back(OGR_Fld_GetNameRef(field));
    content.widths.push_back(OGR_Fld_GetWidth(field));
    content.precisions.push_back(OGR_Fld_GetPrecision(field));
  }
  OGR_L_ResetReading(layer);
  while (FeaturePtr feature{OGR_L_GetNextFeature(layer)}) {
    std::vector<std::string> row;
    for (int i = 0; i < OGR_FD_GetFieldCount(defn); ++i) row.push_back(OGR_F_GetFieldAsString(feature.get(), i));
    content.rows.push_back(row);
    OGRGeometryH geometry = OGR_F_GetGeometryRef(feature.get());
    // A feature without geometry still adds an area of 0 and an empty type name, so rows, areas
    // and geometryTypes share one index.
    content.areas.push_back(geometry ? OGR_G_Area(geometry) : 0.0);
    content.geometryTypes.push_back(geometry ? OGR_G_GetGeometryName(geometry) : "");
  }
  return content;
}

host::Geometry GeometryFromWkt(const std::string& wkt) {
  GeometryPtr geometry = FromWkt(wkt);
  std::vector<std::uint8_t> wkb(static_cast<std::size_t>(OGR_G_WkbSize(geometry.get())));
  OGR_G_ExportToWkb(geometry.get(), wkbNDR, wkb.data());
  OGREnvelope envelope;
  OGR_G_GetEnvelope(geometry.get(), &envelope);
  // OGREnvelope stores its members as MinX, MaxX, MinY, MaxY, so they are named one by one here to
  // give both minima before both maxima.
  return host::Geometry(std::move(wkb), {envelope.MinX, envelope.MinY, envelope.MaxX, envelope.MaxY});
}

// Folds the shapes into one from left to right, so ground covered twice counts once. The list must
// hold at least one WKT. Each union is computed before reset() drops the previous result it reads
// from.
double OgrUnionArea(const std::vector<std::string>& wkts) {
  GeometryPtr result(FromWkt(wkts.front()));
  for (std::size_t i = 1; i < wkts.size(); ++i) result.reset(OGR_G_Union(result.get(), FromWkt(wkts[i]).get()));
  return OGR_G_Area(result.get());
}

}  // namespace quaro::test
