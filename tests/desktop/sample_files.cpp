/*
 * Builds small shapefiles and GeoTIFFs through GDAL's C interface. Each writer creates the
 * dataset, gives it a reference system from Srs, fills it and closes it. Closing flushes what GDAL
 * still buffers, so a file is ready to read only once its writer has returned.
 */
#include "sample_files.h"

#include <cpl_conv.h>
#include <gdal.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "host/gdal/gdal_handles.h"

namespace quaro::test {

namespace {

// The handle is a borrowed copy of the owned pointer, so owned must stay declared first: members
// are initialised in that order, and the constructor body then fills the system in.
struct Srs {
  host::gdal::OgrSrsPtr owned{OSRNewSpatialReference(nullptr)};
  OGRSpatialReferenceH handle = owned.get();
  explicit Srs(int epsg = 26918) { OSRImportFromEPSG(handle, epsg); }
};

}  // namespace

void WriteSquares(const std::filesystem::path& shp, const std::vector<Square>& squares, int epsg) {
  GDALAllRegister();
  GDALDriverH driver = GDALGetDriverByName("ESRI Shapefile");
  // No size, no bands and an unknown cell type ask for a dataset that holds vector layers only.
  GDALDatasetH dataset = GDALCreate(driver, shp.c_str(), 0, 0, 0, GDT_Unknown, nullptr);
  if (dataset == nullptr) throw std::runtime_error("cannot create " + shp.string());
  Srs srs(epsg);
  OGRLayerH layer = GDALDatasetCreateLayer(dataset, shp.stem().c_str(), srs.handle, wkbPolygon, nullptr);
  OGRFieldDefnH name = OGR_Fld_Create("NAME", OFTString);
  // The layer copies the definition, so it can be destroyed at once. The order of creation fixes
  // the indexes used below: NAME is 0 and pctIS is 1.
  OGR_L_CreateField(layer, name, TRUE);
  OGR_Fld_Destroy(name);
  OGRFieldDefnH pct = OGR_Fld_Create("pctIS", OFTReal);
  OGR_L_CreateField(layer, pct, TRUE);
  OGR_Fld_Destroy(pct);
  for (std::size_t i = 0; i < squares.size(); ++i) {
    const Square& s = squares[i];
    OGRFeatureH feature = OGR_F_Create(OGR_L_GetLayerDefn(layer));
    OGR_F_SetFieldString(feature, 0, ("U" + std::to_string(i)).c_str());
    if (s.pctIS) OGR_F_SetFieldDouble(feature, 1, *s.pctIS);
    // The ring runs from the lower-left corner and repeats it to close: a square at (0, 0) of size
    // 10 goes 0 0, 10 0, 10 10, 0 10, 0 0.
    const std::string wkt = "POLYGON((" + std::to_string(s.xmin) + " " + std::to_string(s.ymin) + "," +
                            std::to_string(s.xmin + s.size) + " " + std::to_string(s.ymin) + "," +
                            std::to_string(s.xmin + s.size) + " " + std::to_string(s.ymin + s.size) + "," +
                            std::to_string(s.xmin) + " " + std::to_string(s.ymin + s.size) + "," +
                            std::to_string(s.xmin) + " " + std::to_string(s.ymin) + "))";
    OGRGeometryH geometry = nullptr;
    // The parser moves the pointer it is given past the text it reads, so it gets a terminated,
    // writable copy and a separate cursor.
    std::vector<char> text(wkt.begin(), wkt.end());
    text.push_back('\0');
    char* cursor = text.data();
    OGR_G_CreateFromWkt(&cursor, srs.handle, &geometry);
    // The feature takes ownership of the geometry here, so destroying the feature frees both.
    OGR_F_SetGeometryDirectly(feature, geometry);
    const OGRErr created = OGR_L_CreateFeature(layer, feature);
    OGR_F_Destroy(feature);
    if (created != OGRERR_NONE) throw std::runtime_error("cannot write a feature to " + shp.string());
  }
  GDALClose(dataset);
}

void WriteRaster(const std::filesystem::path& tif, double x0, double y0, int size, int value, bool withPalette, int r,
                 int g, int b) {
  GDALAllRegister();
  GDALDatasetH dataset = GDALCreate(GDALGetDriverByName("GTiff"), tif.c_str(), size, size, 1, GDT_Byte, nullptr);
  if (dataset == nullptr) throw std::runtime_error("cannot create " + tif.string());
  // The negative cell height makes rows run south from y0: the cell in column 3, row 2 has its
  // upper-left corner at (x0 + 30, y0 - 20).
  double transform[6] = {x0, 10, 0, y0, 0, -10};
  GDALSetGeoTransform(dataset, transform);
  Srs srs;
  char* wkt = nullptr;
  OSRExportToWkt(srs.handle, &wkt);
  GDALSetProjection(dataset, wkt);
  CPLFree(wkt);
  GDALRasterBandH band = GDALGetRasterBand(dataset, 1);
  // The value must lie in 0 to 255, since the cast to a byte would wrap anything else.
  std::vector<unsigned char> cells(static_cast<std::size_t>(size) * static_cast<std::size_t>(size),
                                   static_cast<unsigned char>(value));
  if (GDALRasterIO(band, GF_Write, 0, 0, size, size, cells.data(), size, size, GDT_Byte, 0, 0) != CE_None) {
    throw std::runtime_error("cannot write " + tif.string());
  }
  if (withPalette) {
    GDALColorTableH table = GDALCreateColorTable(GPI_RGB);
    const GDALColorEntry entry{static_cast<short>(r), static_cast<short>(g), static_cast<short>(b), 255};
    GDALSetColorEntry(table, value, &entry);
    // The band keeps its own copy of the table, so this one is destroyed afterwards.
    GDALSetRasterColorTable(band, table);
    GDALDestroyColorTable(table);
  }
  GDALClose(dataset);
}

void WriteCells(const std::filesystem::path& tif, double x0, double y0, int columns,
                const std::vector<std::uint8_t>& cells, std::optional<double> noData) {
  GDALAllRegister();
  // The cell count should be a multiple of columns, which must not be 0: 12 cells in 4 columns
  // give 3 rows, while 14 would also give 3 and leave the last two unwritten.
  const int rows = static_cast<int>(cells.size()) / columns;
  GDALDatasetH dataset = GDALCreate(GDALGetDriverByName("GTiff"), tif.c_str(), columns, rows, 1, GDT_Byte, nullptr);
  if (dataset == nullptr) throw std::runtime_error("cannot create " + tif.string());
  double transform[6] = {x0, 10, 0, y0, 0, -10};
  GDALSetGeoTransform(dataset, transform);
  Srs srs;
  char* wkt = nullptr;
  OSRExportToWkt(srs.handle, &wkt);
  GDALSetProjection(dataset, wkt);
  CPLFree(wkt);
  GDALRasterBandH band = GDALGetRasterBand(dataset, 1);
  // This only marks the value as no data in the band's metadata; cells holding it are still
  // written as they are.
  if (noData) GDALSetRasterNoDataValue(band, *noData);
  // GDALRasterIO takes a non-const buffer even for writing, hence the copy.
  std::vector<std::uint8_t> values = cells;
  const CPLErr written = GDALRasterIO(band, GF_Write, 0, 0, columns, rows, values.data(), columns, rows, GDT_Byte, 0, 0);
  GDALClose(dataset);
  if (written != CE_None) throw std::runtime_error("cannot write " + tif.string());
}

}  // namespace quaro::test
