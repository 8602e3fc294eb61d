/*
 * Writes small rasters and polygon layers through GDAL's C API. Both writers register the drivers,
 * create the dataset, attach the coordinate system from Srs and then fill in the data. Check turns
 * a failed GDAL step into an exception that carries GDAL's last message, and the WKT helpers build
 * text that fits PolygonFeature.
 */
#include "geodata_writer.h"

#include <gdal.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

#include <sstream>
#include <stdexcept>

#include "host/gdal/gdal_handles.h"

namespace quaro::test {

namespace {

using host::gdal::GdalDatasetPtr;

host::gdal::OgrSrsPtr Srs(int epsg) {
  host::gdal::OgrSrsPtr srs(OSRNewSpatialReference(nullptr));
  if (OSRImportFromEPSG(srs.get(), epsg) != OGRERR_NONE) throw std::runtime_error("no EPSG:" + std::to_string(epsg));
  return srs;
}

void Check(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error(what + ": " + CPLGetLastErrorMsg());
}

}  // namespace

// The cells must hold at least columns * rows bytes, since GDAL reads that many from the buffer.
void WriteGrid(const std::filesystem::path& path, const GridSpec& grid, const std::vector<std::uint8_t>& cells) {
  GDALAllRegister();
  GdalDatasetPtr dataset(
      GDALCreate(GDALGetDriverByName("GTiff"), path.c_str(), grid.columns, grid.rows, 1, GDT_Byte, nullptr));
  Check(dataset != nullptr, "cannot create " + path.string());
  // The negative row height makes rows run southwards: with north 0 and cell 10, the second row
  // starts at y = -10.
  double transform[6] = {grid.west, grid.cell, 0, grid.north, 0, -grid.cell};
  GDALSetGeoTransform(dataset.get(), transform);
  char* wkt = nullptr;
  OSRExportToWkt(Srs(grid.epsg).get(), &wkt);
  GDALSetProjection(dataset.get(), wkt);
  CPLFree(wkt);
  GDALRasterBandH band = GDALGetRasterBand(dataset.get(), 1);
  GDALSetRasterNoDataValue(band, 0);
  // GDALRasterIO takes a non-const buffer even for writing, hence the copy.
  std::vector<std::uint8_t> data = cells;
  Check(GDALRasterIO(band, GF_Write, 0, 0, grid.columns, grid.rows, data.data(), grid.columns, grid.rows, GDT_Byte, 0,
                     0) == CE_None,
        "cannot write " + path.string());
}

void WritePolygons(const std::filesystem::path& path, int epsg, const std::string& field, AttributeType type,
                   const std::vector<PolygonFeature>& features) {
  GDALAllRegister();
  // The comparison is exact, so any other spelling, .GPKG included, yields a shapefile.
  const bool geoPackage = path.extension() == ".gpkg";
  GdalDatasetPtr dataset(GDALCreate(GDALGetDriverByName(geoPackage ? "GPKG" : "ESRI Shapefile"), path.c_str(), 0, 0, 0,
                                    GDT_Unknown, nullptr));
  Check(dataset != nullptr, "cannot create " + path.string());
  OGRLayerH layer =
      GDALDatasetCreateLayer(dataset.get(), path.stem().c_str(), Srs(epsg).get(), wkbPolygon, nullptr);
  Check(layer != nullptr, "cannot create the layer of " + path.string());
  const OGRFieldType ogrType = type == AttributeType::Integer ? OFTInteger64
                               : type == AttributeType::Real  ? OFTReal
                                                              : OFTString;
  host::gdal::OgrFieldDefnPtr definition(OGR_Fld_Create(field.c_str(), ogrType));
  if (type == AttributeType::Integer) OGR_Fld_SetWidth(definition.get(), 10);
  // TRUE lets the driver adjust the definition, as when a shapefile shortens a long name; the
  // values are therefore set by index 0, not by name.
  Check(OGR_L_CreateField(layer, definition.get(), TRUE) == OGRERR_NONE, "cannot add " + field);
  for (const PolygonFeature& polygon : features) {
    host::gdal::OgrFeaturePtr feature(OGR_F_Create(OGR_L_GetLayerDefn(layer)));
    if (polygon.value) {
      OGR_F_SetFieldString(feature.get(), 0, polygon.value->c_str());
    } else {
      OGR_F_SetFieldNull(feature.get(), 0);
    }
    OGRGeometryH geometry = nullptr;
    // The parser moves this pointer along the text and leaves the characters alone.
    char* text = const_cast<char*>(polygon.wkt.c_str());
    Check(OGR_G_CreateFromWkt(&text, nullptr, &geometry) == OGRERR_NONE, "bad WKT " + polygon.wkt);
    // The feature takes ownership of the geometry, so it is not destroyed here.
    OGR_F_SetGeometryDirectly(feature.get(), geometry);
    Check(OGR_L_CreateFeature(layer, feature.get()) == OGRERR_NONE, "cannot write a feature of " + path.string());
  }
}

std::string PolygonWkt(const std::vector<std::pair<double, double>>& points) {
  std::ostringstream wkt;
  wkt.precision(17);
  wkt << "POLYGON((";
  // Runs one step past the end to close the ring: with four points, i = 4 wraps to point 0. The
  // list must not be empty, as its size is the divisor.
  for (std::size_t i = 0; i <= points.size(); ++i) {
    const auto& [x, y] = points[i % points.size()];
    wkt << (i ? "," : "") << x << " " << y;
  }
  wkt << "))";
  return wkt.str();
}

std::string RectangleWkt(double x0, double y0, double x1, double y1) {
  return PolygonWkt({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

}  // namespace quaro::test
