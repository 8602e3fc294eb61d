#!/usr/bin/python3
"""Small, hostile and ordinary geodata for the reliability suite.

    make_fixtures.py FOLDER
    make_fixtures.py --large FOLDER

A 20 x 20 grid of 30 m cells in UTM 18N holding the classes 11, 21, 22 and
23 of the default coefficient set, two analysis units over it, and the
broken and unusual variants the suite feeds to `quaro run`.
"""
import json
import os
import sys

from osgeo import gdal, ogr, osr

gdal.UseExceptions()
ogr.UseExceptions()

X0, Y0, CELL, SIZE = 500000.0, 4500000.0, 30.0, 20
CLASSES = (11, 21, 22, 23)


def srs(epsg):
    ref = osr.SpatialReference()
    ref.ImportFromEPSG(epsg)
    ref.SetAxisMappingStrategy(osr.OAMS_TRADITIONAL_GIS_ORDER)
    return ref


def grid(path, data_type=gdal.GDT_Byte, nodata=255, epsg=26918, origin=(X0, Y0), cell=CELL, background=None):
    """background: the value of the two westernmost columns, when given."""
    ds = gdal.GetDriverByName("GTiff").Create(path, SIZE, SIZE, 1, data_type)
    ds.SetGeoTransform((origin[0], cell, 0, origin[1], 0, -cell))
    ds.SetProjection(srs(epsg).ExportToWkt())
    band = ds.GetRasterBand(1)
    if nodata is not None:
        band.SetNoDataValue(nodata)
    rows = []
    for r in range(SIZE):
        rows.append([background if background is not None and c < 2 else
                     CLASSES[(r // 5 + c // 5) % 4] + (0.25 if data_type == gdal.GDT_Float32 else 0)
                     for c in range(SIZE)])
    import struct
    fmt = {gdal.GDT_Byte: "B", gdal.GDT_UInt16: "H", gdal.GDT_Float32: "f"}[data_type]
    for r, row in enumerate(rows):
        band.WriteRaster(0, r, SIZE, 1, struct.pack("<%d%s" % (SIZE, fmt), *row))
    ds = None


def square(x, y, side):
    return "POLYGON ((%f %f, %f %f, %f %f, %f %f, %f %f))" % (
        x, y, x + side, y, x + side, y - side, x, y - side, x, y)


def units(path, features, epsg=26918, driver="ESRI Shapefile", key_type=ogr.OFTInteger, layer_name=None, key="UID"):
    """features: (key, WKT or None) pairs; the key goes to field `key`."""
    drv = ogr.GetDriverByName(driver)
    if os.path.exists(path):
        drv.DeleteDataSource(path)
    ds = drv.CreateDataSource(path)
    options = ["ENCODING=UTF-8"] if driver == "ESRI Shapefile" else []
    layer = ds.CreateLayer(layer_name or os.path.splitext(os.path.basename(path))[0], srs(epsg),
                           ogr.wkbPolygon if driver == "ESRI Shapefile" else ogr.wkbUnknown, options)
    field = ogr.FieldDefn(key, key_type)
    if key_type == ogr.OFTString:
        field.SetWidth(20)
    layer.CreateField(field)
    for value, wkt in features:
        feature = ogr.Feature(layer.GetLayerDefn())
        feature.SetField(key, value)
        if wkt is not None:
            feature.SetGeometryDirectly(ogr.CreateGeometryFromWkt(wkt))
        layer.CreateFeature(feature)
    ds = None


def long_keys(path, features, driver):
    """features: (code, name, WKT); keys in WATERSHED_CODE (integer) and
    WATERSHED_NAME (text), 14 characters each."""
    drv = ogr.GetDriverByName(driver)
    if os.path.exists(path):
        drv.DeleteDataSource(path)
    ds = drv.CreateDataSource(path)
    layer = ds.CreateLayer(os.path.splitext(os.path.basename(path))[0], srs(26918), ogr.wkbPolygon)
    layer.CreateField(ogr.FieldDefn("WATERSHED_CODE", ogr.OFTInteger))
    name = ogr.FieldDefn("WATERSHED_NAME", ogr.OFTString)
    name.SetWidth(20)
    layer.CreateField(name)
    for code, text, wkt in features:
        feature = ogr.Feature(layer.GetLayerDefn())
        feature.SetField(0, code)
        feature.SetField(1, text)
        feature.SetGeometryDirectly(ogr.CreateGeometryFromWkt(wkt))
        layer.CreateFeature(feature)
    ds = None


def geojson(path, geometries, key="UID"):
    """Text written as is, so that rings stay as broken as given."""
    features = [{"type": "Feature", "properties": {key: i + 1}, "geometry": g} for i, g in enumerate(geometries)]
    with open(path, "w") as out:
        json.dump({"type": "FeatureCollection",
                   "crs": {"type": "name", "properties": {"name": "urn:ogc:def:crs:EPSG::26918"}},
                   "features": features}, out)


def moved(wkt, epsg):
    """The UTM geometry in another reference system."""
    geometry = ogr.CreateGeometryFromWkt(wkt)
    geometry.Transform(osr.CoordinateTransformation(srs(26918), srs(epsg)))
    return geometry.ExportToWkt()


def main(folder):
    os.makedirs(folder, exist_ok=True)
    p = lambda name: os.path.join(folder, name)
    side = CELL * 8
    a, b = square(X0 + 30, Y0 - 30, side), square(X0 + 300, Y0 - 300, side)

    grid(p("lc.tif"))
    grid(p("lc_float.tif"), data_type=gdal.GDT_Float32, nodata=-1)
    grid(p("lc_no_nodata.tif"), nodata=None)
    lon, lat, _ = osr.CoordinateTransformation(srs(26918), srs(4326)).TransformPoint(X0, Y0)
    grid(p("lc_geographic.tif"), epsg=4326, origin=(lon, lat), cell=0.0003)
    # Backgrounds without a declared no-data value, as some downloads come.
    grid(p("lc_background_0.tif"), nodata=None, background=0)
    grid(p("lc_background_255.tif"), nodata=None, background=255)
    grid(p("lc_background_65535.tif"), data_type=gdal.GDT_UInt16, nodata=None, background=65535)

    units(p("units.shp"), [(1, a), (2, b)])
    units(p("units_mercator.shp"), [(1, moved(a, 3857)), (2, moved(b, 3857))], epsg=3857)
    units(p("zero_features.shp"), [])
    units(p("empty_geometries.shp"), [(1, None), (2, "POLYGON EMPTY")])
    units(p("text_keys.shp"), [("", a), ('say "hi"', b), ("x#y", square(X0 + 300, Y0 - 30, side)),
                               ("a,b", square(X0 + 30, Y0 - 300, side)), ("Zo\u00eb \u0141\u00f3d\u017a",
                                                                         square(X0 + 540, Y0 - 30, 60))],
          key_type=ogr.OFTString)
    units(p("scenario.shp"), [(1, square(X0 + 60, Y0 - 60, 90))])
    # The units of units.shp keyed by 14-character fields, in a GeoPackage
    # and as a shapefile (whose dBASE table keeps 10 characters of a name).
    for name, driver in (("long_keys.gpkg", "GPKG"), ("long_keys.shp", "ESRI Shapefile")):
        long_keys(p(name), [(1, "north", a), (2, "south", b)], driver)
    # One density polygon (DENS 500) over the first unit only.
    units(p("density.shp"), [(500, square(X0, Y0, 300))], key="DENS")

    x1, y1 = X0 + 30, Y0 - 30
    x2, y2 = X0 + 300, Y0 - 300
    # A bow tie: its ring crosses itself in the middle.
    geojson(p("self_intersecting.geojson"),
            [{"type": "Polygon", "coordinates": [[[x1, y1], [x2, y2], [x2, y1], [x1, y2], [x1, y1]]]}])
    # The second part has no ring at all.
    geojson(p("multi_empty_part.geojson"),
            [{"type": "MultiPolygon", "coordinates": [[[[x1, y1], [x2, y1], [x2, y2], [x1, y2], [x1, y1]]], []]}])
    # The last point is not the first.
    geojson(p("unclosed.geojson"),
            [{"type": "Polygon", "coordinates": [[[x1, y1], [x2, y1], [x2, y2], [x1, y2]]]}])


def large(folder):
    """A 3000 x 3000 grid and 16 units over it: a run long enough to meet."""
    import numpy
    os.makedirs(folder, exist_ok=True)
    size = 3000
    ds = gdal.GetDriverByName("GTiff").Create(os.path.join(folder, "lc_large.tif"), size, size, 1, gdal.GDT_Byte,
                                              ["TILED=YES"])
    ds.SetGeoTransform((X0, CELL, 0, Y0, 0, -CELL))
    ds.SetProjection(srs(26918).ExportToWkt())
    ds.GetRasterBand(1).SetNoDataValue(255)
    rows, cols = numpy.indices((size, size))
    ds.GetRasterBand(1).WriteArray(numpy.array(CLASSES, dtype=numpy.uint8)[(rows // 7 + cols // 5) % 4])
    ds = None
    side = size * CELL / 4
    units(os.path.join(folder, "units_large.shp"),
          [(r * 4 + c + 1, square(X0 + c * side, Y0 - r * side, side)) for r in range(4) for c in range(4)])


if __name__ == "__main__":
    if sys.argv[1] == "--large":
        large(sys.argv[2])
    else:
        main(sys.argv[1])
