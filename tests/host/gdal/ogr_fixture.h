#pragma once

// Vector files written straight through OGR, so that tests read back what
// an independent writer put on disk, and read our outputs the same way.

#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include <gdal.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

#include "host/geometry.h"

namespace quaro::test {

struct OgrFieldSpec {
  std::string name;
  OGRFieldType type = OFTString;
  int width = 0;
  int precision = 0;
};

using OgrValue = std::variant<std::monostate, std::int64_t, double, std::string>;

struct OgrFeatureSpec {
  std::string wkt;
  std::vector<OgrValue> values;
};

// Writes one layer; driver "ESRI Shapefile" or "GPKG". epsg 0: no
// coordinate system.
void WriteOgrLayer(const std::filesystem::path& path, const char* driver, const std::string& layer,
                   OGRwkbGeometryType type, int epsg, const std::vector<OgrFieldSpec>& fields,
                   const std::vector<OgrFeatureSpec>& features);

// What OGR itself reads back from a layer.
struct OgrLayerContent {
  std::vector<std::string> fieldNames;
  std::vector<int> widths;
  std::vector<int> precisions;
  std::vector<std::vector<std::string>> rows;  // attribute values as OGR prints them
  std::vector<double> areas;
  std::vector<std::string> geometryTypes;
};
OgrLayerContent ReadOgrLayer(const std::filesystem::path& path, const std::string& layer = "");

// A contract geometry from WKT (through OGR).
host::Geometry GeometryFromWkt(const std::string& wkt);

// Area of the union of the polygons, computed by OGR.
double OgrUnionArea(const std::vector<std::string>& wkts);

}  // namespace quaro::test
