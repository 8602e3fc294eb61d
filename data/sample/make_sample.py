#!/usr/bin/python3
"""Writes the sample data of data/sample: a land-cover grid with no-data
patches, watershed units, a population-density layer and a scenario layer.
Deterministic: the same files on every run. Needs numpy and GDAL's Python
bindings (/usr/bin/python3 on Debian)."""

import os
import sys

import numpy as np
from osgeo import gdal, ogr, osr

gdal.UseExceptions()

HERE = os.path.dirname(os.path.abspath(__file__))
SIZE = 1000
CELL = 30.0
WEST, NORTH = 500000.0, 4530000.0
EPSG = 26918  # NAD83 / UTM zone 18N, metres
NODATA = 255


def smooth_noise(rng, size, scale):
    coarse = rng.random((size // scale + 2, size // scale + 2))
    rows = np.linspace(0, coarse.shape[0] - 1.001, size)
    cols = np.linspace(0, coarse.shape[1] - 1.001, size)
    r0, c0 = rows.astype(int), cols.astype(int)
    fr, fc = (rows - r0)[:, None], (cols - c0)[None, :]
    a = coarse[r0][:, c0]
    b = coarse[r0][:, c0 + 1]
    c = coarse[r0 + 1][:, c0]
    d = coarse[r0 + 1][:, c0 + 1]
    return a * (1 - fr) * (1 - fc) + b * (1 - fr) * fc + c * fr * (1 - fc) + d * fr * fc


def land_cover(rng):
    y, x = np.mgrid[0:SIZE, 0:SIZE]
    # A town in the north-west, a second one in the south-east.
    town = np.maximum(np.exp(-((x - 300) ** 2 + (y - 320) ** 2) / (2 * 140.0 ** 2)),
                      0.7 * np.exp(-((x - 760) ** 2 + (y - 700) ** 2) / (2 * 90.0 ** 2)))
    noise = smooth_noise(rng, SIZE, 25)
    fine = smooth_noise(rng, SIZE, 6)
    urban = town + 0.25 * (noise - 0.5) + 0.1 * (fine - 0.5)
    grid = np.full((SIZE, SIZE), 41, dtype=np.uint8)
    natural = smooth_noise(rng, SIZE, 40)
    grid[natural < 0.25] = 82
    grid[(natural >= 0.25) & (natural < 0.40)] = 81
    grid[(natural >= 0.40) & (natural < 0.55)] = 43
    grid[(natural >= 0.70) & (natural < 0.80)] = 42
    grid[(natural >= 0.80) & (natural < 0.86)] = 71
    grid[(natural >= 0.86) & (natural < 0.90)] = 52
    grid[(natural >= 0.90) & (natural < 0.94)] = 90
    grid[(natural >= 0.94) & (natural < 0.96)] = 95
    grid[natural >= 0.96] = 11
    grid[(urban > 0.35) & (grid != 11)] = 21
    grid[urban > 0.50] = 22
    grid[urban > 0.65] = 23
    grid[urban > 0.80] = 24
    grid[(fine > 0.97) & (urban < 0.3)] = 31
    # Clouds and a missing strip: cells without data.
    for cx, cy, radius in ((150, 820, 45), (620, 180, 30), (880, 420, 25)):
        grid[(x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2] = NODATA
    grid[0:1000, 995:1000] = NODATA
    return grid


def write_grid(grid):
    path = os.path.join(HERE, "landcov.tif")
    driver = gdal.GetDriverByName("GTiff")
    ds = driver.Create(path, SIZE, SIZE, 1, gdal.GDT_Byte, ["COMPRESS=DEFLATE", "TILED=YES"])
    ds.SetGeoTransform((WEST, CELL, 0, NORTH, 0, -CELL))
    ds.SetProjection(srs().ExportToWkt())
    band = ds.GetRasterBand(1)
    band.SetNoDataValue(NODATA)
    band.WriteArray(grid)
    ds = None


def srs():
    ref = osr.SpatialReference()
    ref.ImportFromEPSG(EPSG)
    return ref


def new_layer(name, fields):
    path = os.path.join(HERE, name + ".shp")
    driver = ogr.GetDriverByName("ESRI Shapefile")
    if os.path.exists(path):
        driver.DeleteDataSource(path)
    ds = driver.CreateDataSource(path)
    layer = ds.CreateLayer(name, srs(), ogr.wkbPolygon)
    for field_name, kind, width in fields:
        definition = ogr.FieldDefn(field_name, kind)
        if width:
            definition.SetWidth(width)
        layer.CreateField(definition)
    return ds, layer


def add(layer, ring, values):
    feature = ogr.Feature(layer.GetLayerDefn())
    for key, value in values.items():
        feature.SetField(key, value)
    feature.SetGeometry(ogr.CreateGeometryFromWkt(
        "POLYGON((" + ",".join("%.2f %.2f" % point for point in ring + [ring[0]]) + "))"))
    layer.CreateFeature(feature)


def write_sheds(rng):
    # A jittered 8 x 5 lattice over the grid: 40 units sharing their edges.
    # Unit 40's cell reaches 1.5 km past the grid's east edge; unit 41 lies
    # wholly outside it; unit 7 has a second part, an island in unit 33.
    columns, rows = 8, 5
    width, height = SIZE * CELL, SIZE * CELL
    xs = np.linspace(WEST, WEST + width, columns + 1)
    ys = np.linspace(NORTH, NORTH - height, rows + 1)
    points = np.zeros((rows + 1, columns + 1, 2))
    for r in range(rows + 1):
        for c in range(columns + 1):
            jx = 0 if c in (0, columns) else rng.uniform(-600, 600)
            jy = 0 if r in (0, rows) else rng.uniform(-600, 600)
            points[r, c] = (xs[c] + jx, ys[r] + jy)
    points[rows - 1:, columns, 0] += 1500
    ds, layer = new_layer("sheds", [("SHED_ID", ogr.OFTInteger, 6), ("SHED_NAME", ogr.OFTString, 20),
                                    ("COUNTY", ogr.OFTString, 12)])
    unit = 0
    for r in range(rows):
        for c in range(columns):
            unit += 1
            ring = [tuple(points[r, c]), tuple(points[r, c + 1]), tuple(points[r + 1, c + 1]), tuple(points[r + 1, c])]
            county = "Kent" if c < columns // 2 else "Sussex"
            add(layer, ring, {"SHED_ID": unit, "SHED_NAME": "Shed %02d" % unit, "COUNTY": county})
    # Unit 33's centre with a hole would complicate the sample; the island is
    # simply a second feature of unit 7 lying over unit 33's south part.
    cx, cy = points[rows, 0]
    island = [(cx + 1500, cy + 1500), (cx + 3000, cy + 1500), (cx + 3000, cy + 2700), (cx + 1500, cy + 2700)]
    add(layer, island, {"SHED_ID": 7, "SHED_NAME": "Shed 07", "COUNTY": "Kent"})
    east = WEST + width + 3000
    outside = [(east, NORTH - 3000), (east + 4000, NORTH - 3000), (east + 4000, NORTH - 7000), (east, NORTH - 7000)]
    add(layer, outside, {"SHED_ID": 41, "SHED_NAME": "Shed 41", "COUNTY": "Sussex"})
    ds = None


def write_density():
    # People per square kilometre in three bands, west to east.
    ds, layer = new_layer("popdens", [("DENSITY", ogr.OFTReal, 12)])
    width, height = SIZE * CELL, SIZE * CELL
    edges = [WEST - 100, WEST + width * 0.4, WEST + width * 0.7, WEST + width + 9000]
    for (west, east), density in zip(zip(edges, edges[1:]), (2400.0, 650.0, 90.0)):
        add(layer, [(west, NORTH + 100), (east, NORTH + 100), (east, NORTH - height - 100), (west, NORTH - height - 100)],
            {"DENSITY": density})
    ds = None


def write_scenario():
    # Planned development on the fields and woods south of the first town.
    ds, layer = new_layer("newdev", [("PLAN", ogr.OFTString, 16)])
    for west, north, size, plan in ((9000, 15000, 2400, "Riverside"), (14000, 17500, 1800, "Hillcrest"),
                                    (21000, 9000, 1500, "Eastgate")):
        x0, y0 = WEST + west, NORTH - north
        add(layer, [(x0, y0), (x0 + size, y0), (x0 + size, y0 - size), (x0, y0 - size)], {"PLAN": plan})
    ds = None


def main():
    rng = np.random.default_rng(20040309)
    write_grid(land_cover(rng))
    write_sheds(rng)
    write_density()
    write_scenario()
    return 0


if __name__ == "__main__":
    sys.exit(main())
