// Whether a shape covers any area, read from its well-known binary as OGR
// writes it in either byte order, with Z, ISO or not: against OGR's own
// area of the shape made valid.

#include <gtest/gtest.h>

#include <ogr_api.h>

#include <string>
#include <vector>

#include "host/gdal/feature_outline.h"

namespace quaro::host::gdal {
namespace {

OGRGeometryH FromWkt(const std::string& wkt) {
  OGRGeometryH geometry = nullptr;
  char* text = const_cast<char*>(wkt.c_str());
  EXPECT_EQ(OGR_G_CreateFromWkt(&text, nullptr, &geometry), OGRERR_NONE) << wkt;
  return geometry;
}

Geometry Exported(OGRGeometryH geometry, OGRwkbByteOrder order, bool iso) {
  std::vector<std::uint8_t> wkb(static_cast<std::size_t>(OGR_G_WkbSize(geometry)));
  if (iso) {
    OGR_G_ExportToIsoWkb(geometry, order, wkb.data());
  } else {
    OGR_G_ExportToWkb(geometry, order, wkb.data());
  }
  return Geometry(std::move(wkb), Envelope{});
}

TEST(CoversArea, AgreesWithOgrsAreaOfTheValidShapeInEveryEncoding) {
  const char* shapes[] = {
      "POLYGON((500000 4000000,500010 4000000,500010 4000010,500000 4000010,500000 4000000))",
      "POLYGON((500000 4000000,500005 4000000,500010 4000000,500000 4000000))",
      "POLYGON((1 1,2 3,4 7,1 1))",  // on a slanted line
      "POLYGON((0 0,0.1 0.7,0.2 1.4,0 0))",  // and of every bit of the doubles
      "POLYGON((0 0,10 10,10 0,0 10,0 0))",
      "POLYGON Z((0 0 5,10 0 5,10 10 5,0 10 5,0 0 5))",
      "POLYGON Z((1 1 1,2 3 2,4 7 3,1 1 1))",
      "MULTIPOLYGON(((0 0,5 0,10 0,0 0)),((20 0,30 0,30 10,20 10,20 0)))",
      "MULTIPOLYGON(((0 0,5 0,10 0,0 0)),((20 0,30 0,20 0)))",
      "POLYGON((0 0,10 0,10 10,0 10,0 0),(0 0,10 0,10 10,0 10,0 0))",
      "GEOMETRYCOLLECTION(POLYGON((0 0,1 0,1 1,0 1,0 0)))",
      "CURVEPOLYGON(CIRCULARSTRING(0 0,4 0,4 4,0 4,0 0))",
  };
  for (const char* wkt : shapes) {
    OGRGeometryH geometry = FromWkt(wkt);
    OGRGeometryH valid = OGR_G_MakeValid(geometry);
    const bool area = valid && OGR_G_Area(valid) > 0;
    for (OGRwkbByteOrder order : {wkbNDR, wkbXDR}) {
      for (bool iso : {false, true}) {
        EXPECT_EQ(CoversArea(Exported(geometry, order, iso)), area) << wkt << (order == wkbXDR ? " XDR" : " NDR")
                                                                     << (iso ? " ISO" : "");
      }
    }
    OGR_G_DestroyGeometry(valid);
    OGR_G_DestroyGeometry(geometry);
  }
}

}  // namespace
}  // namespace quaro::host::gdal
