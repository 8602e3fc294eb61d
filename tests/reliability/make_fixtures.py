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
import shutil
import struct
import sys

from osgeo import gdal, ogr, osr

gdal.UseExceptions()
ogr.UseExceptions()

X0, Y0, CELL, SIZE = 500000.0, 4500000.0, 30.0, 20
CLASSES = (11, 21, 22, 23)


# The Albers system national land-cover grids come in, named as they name
# it. A shapefile's .prj words the same system the ESRI way
# ("Albers_Conical_Equal_Area"), as after `ogr2ogr -t_srs` to the grid's.
ALBERS = ('PROJCS["Albers Conical Equal Area",GEOGCS["NAD83",DATUM["North_American_Datum_1983",'
          'SPHEROID["GRS 1980",6378137,298.257222101004,AUTHORITY["EPSG","7019"]],AUTHORITY["EPSG","6269"]],'
          'PRIMEM["Greenwich",0],UNIT["degree",0.0174532925199433,AUTHORITY["EPSG","9122"]]],'
          'PROJECTION["Albers_Conic_Equal_Area"],PARAMETER["latitude_of_center",23],'
          'PARAMETER["longitude_of_center",-96],PARAMETER["standard_parallel_1",29.5],'
          'PARAMETER["standard_parallel_2",45.5],PARAMETER["false_easting",0],PARAMETER["false_northing",0],'
          'UNIT["metre",1,AUTHORITY["EPSG","9001"]],AXIS["Easting",EAST],AXIS["Northing",NORTH]]')
AX0, AY0 = 1600020.0, 2000010.0
FEET_EPSG = 2263  # NAD83 / New York Long Island (ftUS)
# UTM zone 18N measured in kilometres: a unit areas are not computed in.
KILOMETRE_UTM = ('PROJCS["UTM 18N in kilometres",GEOGCS["NAD83",DATUM["North_American_Datum_1983",'
                 'SPHEROID["GRS 1980",6378137,298.257222101]],PRIMEM["Greenwich",0],'
                 'UNIT["degree",0.0174532925199433]],PROJECTION["Transverse_Mercator"],'
                 'PARAMETER["latitude_of_origin",0],PARAMETER["central_meridian",-75],'
                 'PARAMETER["scale_factor",0.9996],PARAMETER["false_easting",500],PARAMETER["false_northing",0],'
                 'UNIT["kilometre",1000],AXIS["Easting",EAST],AXIS["Northing",NORTH]]')


def srs(epsg):
    """An EPSG code, or a WKT definition."""
    ref = osr.SpatialReference()
    if isinstance(epsg, str):
        ref.ImportFromWkt(epsg)
    else:
        ref.ImportFromEPSG(epsg)
    ref.SetAxisMappingStrategy(osr.OAMS_TRADITIONAL_GIS_ORDER)
    return ref


def grid(path, data_type=gdal.GDT_Byte, nodata=255, epsg=26918, origin=(X0, Y0), cell=CELL, background=None,
         holes=()):
    """background: the value of the two westernmost columns, when given;
    holes: (row, column) cells that hold the no-data value."""
    ds = gdal.GetDriverByName("GTiff").Create(path, SIZE, SIZE, 1, data_type)
    ds.SetGeoTransform((origin[0], cell, 0, origin[1], 0, -cell))
    if epsg is not None:
        ds.SetProjection(srs(epsg).ExportToWkt())
    band = ds.GetRasterBand(1)
    if nodata is not None:
        band.SetNoDataValue(nodata)
    rows = []
    for r in range(SIZE):
        rows.append([background if background is not None and c < 2 else
                     CLASSES[(r // 5 + c // 5) % 4] + (0.25 if data_type == gdal.GDT_Float32 else 0)
                     for c in range(SIZE)])
    for r, c in holes:
        rows[r][c] = nodata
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


def polygons(path, fields, features, epsg=26918, driver="ESRI Shapefile"):
    """fields: (name, OGR type) pairs, or (name, OGR type, width);
    features: (values, WKT) pairs."""
    drv = ogr.GetDriverByName(driver)
    if os.path.exists(path):
        drv.DeleteDataSource(path)
    ds = drv.CreateDataSource(path)
    layer = ds.CreateLayer(os.path.splitext(os.path.basename(path))[0], srs(epsg), ogr.wkbPolygon)
    for name, kind, *width in fields:
        field = ogr.FieldDefn(name, kind)
        if width:
            field.SetWidth(width[0])
        layer.CreateField(field)
    for values, wkt in features:
        feature = ogr.Feature(layer.GetLayerDefn())
        for index, value in enumerate(values):
            feature.SetField(index, value)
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
    # One cell without data inside the first unit of units.shp (cells 1 to 8).
    grid(p("lc_hole.tif"), holes=[(3, 3)])
    grid(p("lc_float.tif"), data_type=gdal.GDT_Float32, nodata=-1)
    grid(p("lc_no_nodata.tif"), nodata=None)
    lon, lat, _ = osr.CoordinateTransformation(srs(26918), srs(4326)).TransformPoint(X0, Y0)
    grid(p("lc_geographic.tif"), epsg=4326, origin=(lon, lat), cell=0.0003)
    # Backgrounds without a declared no-data value, as some downloads come.
    grid(p("lc_background_0.tif"), nodata=None, background=0)
    grid(p("lc_background_255.tif"), nodata=None, background=255)
    grid(p("lc_background_65535.tif"), data_type=gdal.GDT_UInt16, nodata=None, background=65535)

    units(p("units.shp"), [(1, a), (2, b)])
    # The same cells in other linear units, and without any system.
    grid(p("lc_no_crs.tif"), epsg=None)
    grid(p("lc_feet.tif"), epsg=FEET_EPSG)
    units(p("units_feet.shp"), [(1, a), (2, b)], epsg=FEET_EPSG)
    grid(p("lc_km.tif"), epsg=KILOMETRE_UTM)
    units(p("units_km.shp"), [(1, a), (2, b)], epsg=KILOMETRE_UTM)
    units(p("units_mercator.shp"), [(1, moved(a, 3857)), (2, moved(b, 3857))], epsg=3857)
    units(p("zero_features.shp"), [])
    units(p("empty_geometries.shp"), [(1, None), (2, "POLYGON EMPTY")])
    units(p("text_keys.shp"), [("", a), ('say "hi"', b), ("x#y", square(X0 + 300, Y0 - 30, side)),
                               ("a,b", square(X0 + 30, Y0 - 300, side)), ("Zo\u00eb \u0141\u00f3d\u017a",
                                                                         square(X0 + 540, Y0 - 30, 60))],
          key_type=ogr.OFTString)
    units(p("scenario.shp"), [(1, square(X0 + 60, Y0 - 60, 90))])
    units(p("my#units.shp"), [(1, a), (2, b)])

    # The same grid, units and scenario in the Albers system, and a density
    # layer (all high) over the whole grid; the scenario and density layer
    # also in web Mercator, over the UTM data.
    grid(p("lc_albers.tif"), epsg=ALBERS, origin=(AX0, AY0))
    shift = lambda x, y: (x - X0 + AX0, y - Y0 + AY0)
    units(p("units_albers.shp"), [(1, square(*shift(X0 + 30, Y0 - 30), side)),
                                  (2, square(*shift(X0 + 300, Y0 - 300), side))], epsg=ALBERS)
    units(p("scenario_albers.shp"), [(1, square(*shift(X0 + 60, Y0 - 60), 90))], epsg=ALBERS)
    units(p("density_albers.shp"), [(5000, square(AX0, AY0, CELL * SIZE))], epsg=ALBERS, key="DENS")
    units(p("scenario_mercator.shp"), [(1, moved(square(X0 + 60, Y0 - 60, 90), 3857))], epsg=3857)
    units(p("density_mercator.shp"), [(5000, moved(square(X0, Y0, CELL * SIZE), 3857))], epsg=3857, key="DENS")
    # The units of units.shp keyed by 14-character fields, in a GeoPackage
    # and as a shapefile (whose dBASE table keeps 10 characters of a name).
    for name, driver in (("long_keys.gpkg", "GPKG"), ("long_keys.shp", "ESRI Shapefile")):
        long_keys(p(name), [(1, "north", a), (2, "south", b)], driver)
    # One density polygon (DENS 500) over the first unit only.
    units(p("density.shp"), [(500, square(X0, Y0, 300))], key="DENS")
    # The same units and density polygon, each also holding a field named
    # like the other's: the overlay gives one of each pair a "_1" name.
    polygons(p("units_shared.shp"), [("UID", ogr.OFTInteger), ("DENS", ogr.OFTReal)],
             [((1, 1e9), a), ((2, 1e9), b)])
    polygons(p("density_shared.shp"), [("DENS", ogr.OFTReal), ("UID", ogr.OFTInteger)],
             [((500, 77), square(X0, Y0, 300))])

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
    damaged(folder)
    key_fields(folder)


def key_fields(folder):
    """Layers whose fields meet the units' key: scenario and density layers
    holding a field named like it (in another case, or shortened alike) with
    another unit's value, units keyed by an "AREA" field, and keys wider than
    32 bits or than a shapefile holds."""
    p = lambda name: os.path.join(folder, name)
    side = CELL * 8
    a, b = square(X0 + 30, Y0 - 30, side), square(X0 + 300, Y0 - 300, side)
    # Over 9 cells of class 11 in the first unit; the attributes name the second.
    inside = square(X0 + 60, Y0 - 60, 90)
    units(p("scenario_uid_lower.shp"), [(2, inside)], key="uid")
    units(p("scenario_uid_same.shp"), [(2, inside)])
    units(p("scenario_uid.gpkg"), [(2, inside)], driver="GPKG")
    for name, driver in (("scenario_long.gpkg", "GPKG"), ("scenario_long.shp", "ESRI Shapefile")):
        long_keys(p(name), [(2, "south", inside)], driver)
    units(p("scenario_other.shp"), [(7, inside)], key="OTHER")
    units(p("units_area_key.shp"), [("north", a), ("south", b)], key_type=ogr.OFTString, key="AREA")
    # DENS 500 (medium) over the first unit, its other fields naming the second.
    polygons(p("density_long.gpkg"), [("WATERSHED_CODE", ogr.OFTInteger), ("WATERSHED_NAME", ogr.OFTString),
                                      ("DENSITY_PER_KM2", ogr.OFTReal)],
             [((2, "south", 500.0), square(X0, Y0, 300))], driver="GPKG")
    # HUC12 codes stored as numbers: an N(11,0) field, and a GeoPackage's Integer64.
    hucs = [((20402060105,), a), ((20402060106,), b)]
    polygons(p("hucs.shp"), [("HUC12", ogr.OFTInteger64, 11)], hucs)
    polygons(p("hucs.gpkg"), [("HUC12", ogr.OFTInteger64)], hucs, driver="GPKG")
    polygons(p("scenario_huc.shp"), [("HUC12", ogr.OFTInteger64, 11)], [((20402060106,), inside)])
    # Keys a shapefile can't hold, and the longest it can.
    polygons(p("keys_261_bytes.gpkg"), [("NAME", ogr.OFTString)],
             [(("x" * 260 + "1",), a), (("x" * 260 + "2",), b)], driver="GPKG")
    polygons(p("keys_253_bytes.gpkg"), [("NAME", ogr.OFTString, 20)],
             [(("y" * 252 + "1",), a), (("y" * 252 + "2",), b)], driver="GPKG")
    polygons(p("keys_19_digits.gpkg"), [("CODE", ogr.OFTInteger64)],
             [((1234567890123456789,), a), ((1234567890123456788,), b)], driver="GPKG")
    polygons(p("keys_18_digits.gpkg"), [("CODE", ogr.OFTInteger64)],
             [((999999999999999999,), a), ((-99999999999999999,), b)], driver="GPKG")


def copy_shapefile(src, dst):
    for extension in (".shp", ".shx", ".dbf", ".prj", ".cpg"):
        shutil.copyfile(os.path.splitext(src)[0] + extension, os.path.splitext(dst)[0] + extension)


def shx_entry(shp, record):
    """(offset, length) in bytes of a .shp record (1 for the first), from the .shx."""
    with open(os.path.splitext(shp)[0] + ".shx", "rb") as index:
        index.seek(100 + 8 * (record - 1))
        offset, words = struct.unpack(">ii", index.read(8))
    return 2 * offset, 8 + 2 * words


def patch(path, offset, fmt, value):
    with open(path, "r+b") as f:
        f.seek(offset)
        f.write(struct.pack(fmt, value))


def replace_double(path, old, new):
    """Every copy of the double `old` in the file becomes `new` (GDAL writes no NaN itself)."""
    with open(path, "rb") as f:
        data = f.read()
    with open(path, "wb") as f:
        f.write(data.replace(struct.pack("<d", old), struct.pack("<d", new)))


def with_vertex(wkt_square_corner, side, x):
    """A square whose second vertex lies at x."""
    x0, y0 = wkt_square_corner
    return "POLYGON ((%r %r, %r %r, %r %r, %r %r, %r %r))" % (
        x0, y0, x, y0, x0 + side, y0 - side, x0, y0 - side, x0, y0)


def damaged(folder):
    """Four units, and copies of them damaged on disk, record 3 first."""
    p = lambda name: os.path.join(folder, name)
    side = CELL * 8
    corners = [(X0 + 30, Y0 - 30), (X0 + 300, Y0 - 30), (X0 + 30, Y0 - 300), (X0 + 300, Y0 - 300)]
    units(p("units4.shp"), [(i + 1, square(x, y, side)) for i, (x, y) in enumerate(corners)])

    copy_shapefile(p("units4.shp"), p("cut_shp.shp"))
    offset, length = shx_entry(p("cut_shp.shp"), 3)
    os.truncate(p("cut_shp.shp"), offset + length // 2)

    copy_shapefile(p("units4.shp"), p("cut_dbf.shp"))
    with open(p("cut_dbf.dbf"), "rb") as f:
        header = f.read(12)
    header_bytes, record_bytes = struct.unpack("<HH", header[8:12])
    os.truncate(p("cut_dbf.dbf"), header_bytes + 2 * record_bytes + record_bytes // 2)

    copy_shapefile(p("units4.shp"), p("short_dbf_header.shp"))
    patch(p("short_dbf_header.dbf"), 4, "<I", 2)

    # An index of the first two records whose header agrees with it.
    copy_shapefile(p("units4.shp"), p("short_shx.shp"))
    os.truncate(p("short_shx.shx"), 100 + 2 * 8)
    patch(p("short_shx.shx"), 24, ">i", (100 + 2 * 8) // 2)

    copy_shapefile(p("units4.shp"), p("cut_shx.shp"))
    os.truncate(p("cut_shx.shx"), 100 + 2 * 8)

    # Record 3's point count (after its type, box and part count) made impossible.
    copy_shapefile(p("units4.shp"), p("corrupt_record.shp"))
    offset, _ = shx_entry(p("corrupt_record.shp"), 3)
    patch(p("corrupt_record.shp"), offset + 8 + 4 + 32 + 4, "<i", 1000000)

    units(p("without_geometry.shp"), [(1, square(*corners[0], side)), (2, None), (3, "POLYGON EMPTY"),
                                      (4, square(*corners[3], side))])
    units(p("many_without_geometry.shp"), [(1, square(*corners[0], side))] + [(key, None) for key in range(10, 17)])
    units(p("far_vertex.shp"), [(1, square(*corners[0], side)), (2, with_vertex(corners[1], side, 1e300))])
    marker = 123456789.5
    units(p("nan_vertex.shp"), [(1, square(*corners[0], side)), (2, with_vertex(corners[1], side, marker))])
    replace_double(p("nan_vertex.shp"), marker, float("nan"))
    units(p("far_scenario.shp"), [(1, with_vertex((X0 + 60, Y0 - 60), 90, 1e300))])

    density = ogr.GetDriverByName("ESRI Shapefile").CreateDataSource(p("far_density.shp"))
    layer = density.CreateLayer("far_density", srs(26918), ogr.wkbPolygon)
    layer.CreateField(ogr.FieldDefn("DENS", ogr.OFTReal))
    for dens, wkt in ((500.0, square(X0, Y0, 300)), (50.0, with_vertex((X0 + 300, Y0), 300, -1e300))):
        feature = ogr.Feature(layer.GetLayerDefn())
        feature.SetField("DENS", dens)
        feature.SetGeometryDirectly(ogr.CreateGeometryFromWkt(wkt))
        layer.CreateFeature(feature)
    density = None

    # A scenario layer of two polygons whose table counts one.
    units(p("short_dbf_scenario.shp"), [(1, square(X0 + 60, Y0 - 60, 90)), (2, square(X0 + 330, Y0 - 60, 90))])
    patch(p("short_dbf_scenario.dbf"), 4, "<I", 1)

    # Index entries that send a record to another one's bytes: record 3 to
    # record 2's, records 2 and 3 swapped, a scenario's second polygon to
    # its first.
    copy_shapefile(p("units4.shp"), p("shx_elsewhere.shp"))
    patch(p("shx_elsewhere.shx"), 100 + 2 * 8, ">i", shx_entry(p("units4.shp"), 2)[0] // 2)
    copy_shapefile(p("units4.shp"), p("shx_swapped.shp"))
    patch(p("shx_swapped.shx"), 100 + 1 * 8, ">i", shx_entry(p("units4.shp"), 3)[0] // 2)
    patch(p("shx_swapped.shx"), 100 + 2 * 8, ">i", shx_entry(p("units4.shp"), 2)[0] // 2)
    units(p("shx_scenario.shp"), [(1, square(X0 + 60, Y0 - 60, 90)), (2, square(X0 + 330, Y0 - 60, 90))])
    patch(p("shx_scenario.shx"), 100 + 1 * 8, ">i", shx_entry(p("shx_scenario.shp"), 1)[0] // 2)

    # .prj files GDAL reads as no coordinate system at all: cut in half,
    # binary, empty; of the analysis, a density and a scenario layer.
    def cut_prj(source, name, damage):
        copy_shapefile(p(source), p(name + ".shp"))
        with open(p(name + ".prj"), "rb") as f:
            text = f.read()
        with open(p(name + ".prj"), "wb") as f:
            f.write(damage(text))
    half = lambda text: text[: len(text) // 2]
    cut_prj("units4.shp", "prj_cut", half)
    cut_prj("units4.shp", "prj_binary", lambda text: bytes(range(256)))
    cut_prj("units4.shp", "prj_empty", lambda text: b"")
    cut_prj("density.shp", "density_prj_cut", half)
    cut_prj("scenario.shp", "scenario_prj_cut", half)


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
