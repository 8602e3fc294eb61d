#!/usr/bin/python3
"""Fixtures and an independent oracle for the end-to-end tests of `quaro run`.

  run_oracle.py make DIR            writes the fixtures into DIR
  run_oracle.py impnodata DIR --impervious TIF
                                    prints how many classified cells of
                                    the units (by centres) have no
                                    impervious value
  run_oracle.py check DIR OUT.shp   compares a run's output with what
                                    gdal_rasterize and plain counting give
      --field UID|UNAME --units Meters|Feet --option High|Medium|Low|Calculate
      [--selected ID,...] [--scenario NAME=CLASSVALUE]... [--coefficients CSV]
      [--cells centre|fraction]
      [--nodata-area] [--range] [--class-table CSV] [--impervious TIF]

Expected areas: the units burnt with gdal_rasterize onto the land-cover
grid's cells (cell-centre rule), cells counted per unit and class, times
the cell area and the unit factor, times coefficient / 100. "Complete" is N
when a no-data cell's closed square meets the unit's closed polygon.
The added outputs: the no-data cells burnt into a unit times the cell
area; the range as each class's land area times its Low and High
coefficient; the class table as the land and impervious area of each class
with cells in a unit, whose sums are the output's totals.

With --cells fraction each cell weighs with the area of its square's OGR
intersection with the unit (with a density band's and a scenario's piece
for those) over the cell area, and "Complete" is N when a no-data cell's
square and the unit share a positive area.

The measured impervious area (--impervious): the impervious grid read with
GDAL at the land-cover cell under each of its cells (the grids' origins
are whole cells apart), over the unit's cells that the land cover
classifies, by the same rule (burnt centres, or OGR parts of squares),
each cell area x value / 100; the impervious grid's no-data cells and the
cells beyond it add nothing. Scenarios and density bands don't change it:
it comes from the unit's own shape.
"""

import argparse
import csv
import os
import subprocess
import sys
import tempfile

import numpy as np
from osgeo import gdal, ogr, osr

gdal.UseExceptions()

COLUMNS, ROWS, CELL = 40, 30, 10.0
WEST, NORTH = 1000.0, 2000.0
NODATA = 0
FACTORS = {"Meters": 0.0001, "Feet": 0.000022956}
COLUMN_OF_OPTION = {"High": 2, "Medium": 3, "Low": 4}
HIGH, LOW = 1000.0, 200.0
FEET_EPSG = 2263  # NAD83 / New York Long Island (ftUS)

# UID, UNAME, GRP, parts (rings in map units).
def cells(c0, r0, c1, r1):
    """The outline of the cells c0..c1-1, r0..r1-1."""
    x0, x1 = WEST + c0 * CELL, WEST + c1 * CELL
    y0, y1 = NORTH - r0 * CELL, NORTH - r1 * CELL
    return [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]

UNITS = [
    (1, "alpha", "sel", [cells(0, 0, 10, 10)]),
    (2, "beta", "sel", [cells(12, 0, 18, 6), cells(30, 20, 36, 26)]),     # two parts
    (3, "gamma", "", [cells(20, 10, 28, 18)]),                           # no data only beyond its east edge
    (4, "delta", "", [cells(0, 15, 10, 25)]),                            # no data inside
    (5, "epsilon", "", [[(1500, 1950), (1550, 1950), (1550, 1900), (1500, 1900)]]),  # outside the grid
    (6, "zeta", "", [[(1360, 2000), (1450, 2000), (1450, 1940), (1360, 1940)]]),     # partly outside
    (7, "eta", "sel", [[(1102.5, 1702.5), (1200.5, 1702.5), (1102.5, 1800.5)]]),      # diagonal edge
]
NODATA_CELLS = [(28, 12), (28, 13), (3, 18), (4, 18), (15, 28)]
CLASSES = [11, 21, 22, 41, 82]
COEFFICIENTS = [  # Value, ClassName, High, Medium, Low
    (11, "Water", 0, 0, 0),
    (21, "Open Space", 30, 20, 10),
    (22, "Low Intensity", 60, 45.5, 25),
    (23, "Medium Intensity", 80, 65, 50),
    (41, "Forest", 1, 0.5, 0.25),
    (82, "Crops", 2, 1, 0.5),
]
# Whole tens: every cell's impervious area has three decimals (hectares).
TENS = [(11, "Water", 0), (21, "Open Space", 10), (22, "Low Intensity", 40), (23, "Medium Intensity", 70),
        (41, "Forest", 0), (82, "Crops", 10)]
# A table joined to the units: the basin of each unit.
BASINS = {1: "north", 2: "north", 3: "south", 4: "south", 5: "east", 6: "west", 7: "west"}
DENSITY_BANDS = [(1000, 1150, 1000.0), (1150, 1250, 500.0), (1250, 1460, 200.0)]
SCENARIO = cells(4, 4, 8, 8)  # inside unit 1
# The impervious grid: one cell further west and north than the land
# cover, and short of its east edge (units 2, 6 reach beyond it); its own
# no-data cells inside units 1, 3 and 4, one on a land-cover no-data cell.
IMP_WEST, IMP_NORTH, IMP_COLUMNS, IMP_ROWS = WEST - CELL, NORTH + CELL, 35, 32
IMP_NODATA = 255
IMP_NODATA_CELLS = [(2, 2), (5, 7), (22, 12), (3, 18), (6, 20)]  # land-cover (column, row)
# Scenario layers by file name (dev.shp holds SCENARIO).
SCENARIOS = {
    "dev": [SCENARIO],
    # Overlaps dev; its edges run along the centres of columns 6 and 9 and
    # rows 5 and 9.
    "devb": [cells(6.5, 5.5, 9.5, 9.5)],
    # Covers dev whole; a second square inside unit 3.
    "devc": [cells(3, 3, 9, 9), cells(21, 11, 26, 16)],
    # Apart from dev and devb; across the density bands' borders in units 2
    # and 3, where it overlaps devc.
    "devd": [cells(13, 1, 17, 5), cells(24, 13, 27, 17)],
}


def srs(epsg):
    ref = osr.SpatialReference()
    ref.ImportFromEPSG(epsg)
    return ref


def ring_wkt(ring):
    return "(" + ",".join("%.4f %.4f" % p for p in ring + [ring[0]]) + ")"


def write_polygons(path, fields, features, epsg=26918):
    driver = ogr.GetDriverByName("ESRI Shapefile")
    if os.path.exists(path):
        driver.DeleteDataSource(path)
    ds = driver.CreateDataSource(path)
    layer = ds.CreateLayer(os.path.splitext(os.path.basename(path))[0], srs(epsg), ogr.wkbPolygon)
    for name, kind, width in fields:
        definition = ogr.FieldDefn(name, kind)
        definition.SetWidth(width)
        layer.CreateField(definition)
    for values, rings in features:
        feature = ogr.Feature(layer.GetLayerDefn())
        for key, value in values.items():
            feature.SetField(key, value)
        feature.SetGeometry(ogr.CreateGeometryFromWkt("POLYGON(" + ",".join(ring_wkt(r) for r in rings) + ")"))
        layer.CreateFeature(feature)
    ds = None


def make(folder):
    rng = np.random.default_rng(7)
    grid = rng.choice(np.array(CLASSES, dtype=np.uint8), size=(ROWS, COLUMNS))
    for c, r in NODATA_CELLS:
        grid[r, c] = NODATA
    ds = gdal.GetDriverByName("GTiff").Create(os.path.join(folder, "lc.tif"), COLUMNS, ROWS, 1, gdal.GDT_Byte)
    ds.SetGeoTransform((WEST, CELL, 0, NORTH, 0, -CELL))
    ds.SetProjection(srs(26918).ExportToWkt())
    ds.GetRasterBand(1).SetNoDataValue(NODATA)
    ds.GetRasterBand(1).WriteArray(grid)
    ds = None
    write_grid(os.path.join(folder, "lc_up.tif"), grid, WEST, NORTH, NODATA, from_south=True)
    ds = gdal.Translate(os.path.join(folder, "lc_rotated.tif"), os.path.join(folder, "lc.tif"))
    ds.SetGeoTransform((WEST, CELL, -0.25, NORTH, 0.25, -CELL))
    ds = None
    make_impervious(folder, np.random.default_rng(18))
    unit_fields = [("UID", ogr.OFTInteger, 6), ("UNAME", ogr.OFTString, 12), ("GRP", ogr.OFTString, 6)]
    features = []
    for uid, name, group, parts in UNITS:
        for part in parts:
            features.append(({"UID": uid, "UNAME": name, "GRP": group}, [part]))
    write_polygons(os.path.join(folder, "units.shp"), unit_fields, features)
    # The same grid and units with the same numbers in a CRS measured in US
    # survey feet, for the runs in feet.
    ds = gdal.GetDriverByName("GTiff").CreateCopy(os.path.join(folder, "lc_ft.tif"), gdal.Open(os.path.join(folder, "lc.tif")))
    ds.SetProjection(srs(FEET_EPSG).ExportToWkt())
    ds = None
    write_polygons(os.path.join(folder, "units_ft.shp"), unit_fields, features, epsg=FEET_EPSG)
    write_polygons(os.path.join(folder, "dens.shp"), [("DENS", ogr.OFTReal, 12)],
                   [({"DENS": d}, [[(x0, 2010), (x1, 2010), (x1, 1690), (x0, 1690)]]) for x0, x1, d in DENSITY_BANDS])
    for name, polygons in SCENARIOS.items():
        write_polygons(os.path.join(folder, name + ".shp"), [("PLAN", ogr.OFTString, 8)],
                       [({"PLAN": "new"}, [polygon]) for polygon in polygons])
    write_polygons(os.path.join(folder, "devll.shp"), [("PLAN", ogr.OFTString, 8)], [({"PLAN": "new"}, [SCENARIO])],
                   epsg=32618)
    driver = ogr.GetDriverByName("ESRI Shapefile")
    table_ds = driver.CreateDataSource(os.path.join(folder, "basins.dbf"))
    table = table_ds.CreateLayer("basins", None, ogr.wkbNone)
    for name, kind, width in (("UNIT", ogr.OFTInteger, 6), ("BASIN", ogr.OFTString, 8)):
        definition = ogr.FieldDefn(name, kind)
        definition.SetWidth(width)
        table.CreateField(definition)
    for uid, basin in BASINS.items():
        row = ogr.Feature(table.GetLayerDefn())
        row.SetField("UNIT", uid)
        row.SetField("BASIN", basin)
        table.CreateFeature(row)
    table_ds = None
    with open(os.path.join(folder, "coef.csv"), "w", newline="") as out:
        writer = csv.writer(out)
        writer.writerow(["Value", "ClassName", "High", "Medium", "Low"])
        for row in COEFFICIENTS:
            writer.writerow(row)
    with open(os.path.join(folder, "coef_tens.csv"), "w", newline="") as out:
        writer = csv.writer(out)
        writer.writerow(["Value", "ClassName", "High", "Medium", "Low"])
        for value, name, percent in TENS:
            writer.writerow([value, name, percent, percent, percent])
    # Names a CSV must quote, and one beyond ASCII; written as the import
    # reads them (fields split at commas, no quoting).
    with open(os.path.join(folder, "coef_names.csv"), "w", encoding="utf-8", newline="") as out:
        out.write("Value,ClassName,High,Medium,Low\n")
        for value, name, high, medium, low in COEFFICIENTS:
            name = {21: 'Open "Space"', 41: "For\u00eat m\u00e9lang\u00e9e"}.get(value, name)
            out.write("%d,%s,%s,%s,%s\n" % (value, name, high, medium, low))
    with open(os.path.join(folder, "coef_no82.csv"), "w", newline="") as out:
        writer = csv.writer(out)
        writer.writerow(["Value", "ClassName", "High", "Medium", "Low"])
        for row in COEFFICIENTS:
            if row[0] != 82:
                writer.writerow(row)


def write_grid(path, array, west, north, nodata, epsg=26918, from_south=False):
    """from_south: the rows stored from the south edge up (a positive y
    resolution), as grids made from netCDF often are."""
    ds = gdal.GetDriverByName("GTiff").Create(path, array.shape[1], array.shape[0], 1, gdal.GDT_Byte)
    if from_south:
        ds.SetGeoTransform((west, CELL, 0, north - array.shape[0] * CELL, 0, CELL))
        array = array[::-1]
    else:
        ds.SetGeoTransform((west, CELL, 0, north, 0, -CELL))
    ds.SetProjection(srs(epsg).ExportToWkt())
    ds.GetRasterBand(1).SetNoDataValue(nodata)
    ds.GetRasterBand(1).WriteArray(array)
    ds = None


def make_impervious(folder, rng):
    """imp.tif, one covering the whole land cover, and the faulty kin: half
    a cell off the lattice, a value outside 0-100."""
    imp = rng.integers(0, 101, size=(IMP_ROWS, IMP_COLUMNS)).astype(np.uint8)
    for c, r in IMP_NODATA_CELLS:
        imp[r + 1, c + 1] = IMP_NODATA
    write_grid(os.path.join(folder, "imp.tif"), imp, IMP_WEST, IMP_NORTH, IMP_NODATA)
    write_grid(os.path.join(folder, "imp_ft.tif"), imp, IMP_WEST, IMP_NORTH, IMP_NODATA, FEET_EPSG)
    write_grid(os.path.join(folder, "imp_shifted.tif"), imp, IMP_WEST + CELL / 2, IMP_NORTH, IMP_NODATA)
    # One that covers the whole land cover (the byte path's windows).
    cover = rng.integers(0, 101, size=(ROWS + 2, COLUMNS + 2)).astype(np.uint8)
    for c, r in IMP_NODATA_CELLS:
        cover[r + 1, c + 1] = IMP_NODATA
    write_grid(os.path.join(folder, "imp_cover.tif"), cover, IMP_WEST, IMP_NORTH, IMP_NODATA)
    bad = imp.copy()
    bad[1 + 1, 1 + 1] = 200  # land-cover cell (1, 1), in unit 1
    write_grid(os.path.join(folder, "imp_bad.tif"), bad, IMP_WEST, IMP_NORTH, IMP_NODATA)
    # The same grids stored from the south edge up ("_up"), and one whose
    # geotransform turns its cells.
    for name, array in (("imp", imp), ("imp_cover", cover), ("imp_bad", bad)):
        write_grid(os.path.join(folder, name + "_up.tif"), array, IMP_WEST, IMP_NORTH, IMP_NODATA, from_south=True)
    ds = gdal.Translate(os.path.join(folder, "imp_rotated.tif"), os.path.join(folder, "imp.tif"))
    west, cell, _, north, _, _ = ds.GetGeoTransform()
    ds.SetGeoTransform((west, cell, 0.5, north, 0.5, -cell))
    ds = None


def impervious_at(path):
    """(row, column) of the land cover -> the impervious value there, None without one."""
    ds = gdal.Open(path)
    west, _, _, north, _, _ = ds.GetGeoTransform()
    nodata = ds.GetRasterBand(1).GetNoDataValue()
    values = ds.ReadAsArray()
    dc, dr = int(round((WEST - west) / CELL)), int(round((north - NORTH) / CELL))

    def at(row, col):
        r, c = row + dr, col + dc
        if r < 0 or c < 0 or r >= values.shape[0] or c >= values.shape[1] or values[r, c] == nodata:
            return None
        return int(values[r, c])
    return at


def measured_areas(folder, args, units, grid, factor):
    """uid -> (measured area, class -> measured area) over the unit's classified cells."""
    at = impervious_at(args.impervious)
    if args.cells == "fraction":
        weights = {uid: cell_weights(union(parts)) for uid, _, _, parts in units}
    else:
        zones = burn(folder, {uid: parts for uid, _, _, parts in units})
        weights = {uid: {(int(r), int(c)): 1.0 for r, c in zip(*np.nonzero(zones == uid))} for uid, _, _, _ in units}
    result = {}
    for uid, cell_parts in weights.items():
        by_class = {}
        for (row, col), weight in cell_parts.items():
            value = at(row, col)
            if grid[row, col] == NODATA or value is None:
                continue
            c = int(grid[row, col])
            by_class[c] = by_class.get(c, 0) + weight * CELL * CELL * value / 100 * factor
        result[uid] = (sum(by_class.values()), by_class)
    return result


def burn(folder, rings_by_value):
    """gdal_rasterize of polygons (value -> list of parts) onto the grid."""
    with tempfile.TemporaryDirectory() as work:
        shp = os.path.join(work, "burn.shp")
        write_polygons(shp, [("V", ogr.OFTInteger, 9)],
                       [({"V": v}, [part]) for v, parts in rings_by_value.items() for part in parts])
        tif = os.path.join(work, "burn.tif")
        subprocess.run(["gdal_rasterize", "-q", "-a", "V", "-te", str(WEST), str(NORTH - ROWS * CELL),
                        str(WEST + COLUMNS * CELL), str(NORTH), "-tr", str(CELL), str(CELL), "-a_nodata", "0",
                        "-init", "0", "-ot", "Int32", shp, tif], check=True)
        return gdal.Open(tif).ReadAsArray()


def polygon(rings):
    return ogr.CreateGeometryFromWkt("POLYGON(" + ",".join(ring_wkt(r) for r in rings) + ")")


def union(parts):
    """The union of the parts, each a ring."""
    result = ogr.Geometry(ogr.wkbPolygon)
    for part in parts:
        result = result.Union(polygon([part]))
    return result


def cell_weights(geometry):
    """(row, column) -> the part of the cell's square inside the geometry."""
    weights = {}
    if geometry is None or geometry.IsEmpty():
        return weights
    x0, x1, y0, y1 = geometry.GetEnvelope()
    c0, c1 = max(0, int((x0 - WEST) // CELL)), min(COLUMNS - 1, int((x1 - WEST) // CELL))
    r0, r1 = max(0, int((NORTH - y1) // CELL)), min(ROWS - 1, int((NORTH - y0) // CELL))
    for row in range(r0, r1 + 1):
        for col in range(c0, c1 + 1):
            part = geometry.Intersection(polygon([cells(col, row, col + 1, row + 1)]))
            area = part.GetArea() if part is not None and part.GetDimension() == 2 else 0
            if area > 1e-9 * CELL * CELL:
                weights[(row, col)] = area / (CELL * CELL)
    return weights


def class_counts(zones, grid, value):
    mask = (zones == value) & (grid != NODATA)
    return {int(c): int(np.count_nonzero(grid[mask] == c)) for c in np.unique(grid[mask])}


def expected(folder, args):
    grid = gdal.Open(os.path.join(folder, "lc.tif")).ReadAsArray()
    coefficients = {}
    with open(args.coefficients or os.path.join(folder, "coef.csv")) as src:
        for row in csv.DictReader(src):
            coefficients[int(row["Value"])] = [row["ClassName"], float(row["High"]), float(row["Medium"]),
                                               float(row["Low"])]
    factor = FACTORS[args.units]
    selected = {int(v) for v in args.selected.split(",")} if args.selected else None
    units = [u for u in UNITS if selected is None or u[0] in selected]
    zones = burn(folder, {uid: parts for uid, _, _, parts in units})
    xs = WEST + (np.arange(COLUMNS) + 0.5) * CELL
    band = np.zeros(COLUMNS, dtype=int)
    for x0, x1, d in DENSITY_BANDS:
        band[(xs > x0) & (xs < x1)] = 1 if d >= HIGH else (2 if d > LOW else 3)
    def tabulate(mask):
        """Per fragment (the density digit, 0 without density): land and
        impervious area per class, unrounded."""
        counts = {}
        for row, col in zip(*np.nonzero(mask)):
            digit = band[col] if args.option == "Calculate" else 0
            key = (digit, int(grid[row, col]))
            counts[key] = counts.get(key, 0) + 1
        fragments = {}
        for (digit, c), count in counts.items():
            land, imp = fragments.setdefault(digit, ({}, {}))
            value = count * CELL * CELL
            land[c] = value * factor
            imp[c] = value * coefficients[c][column_of(digit) - 1] / 100 * factor
        return fragments

    def band_polygon(x0, x1):
        return polygon([[(x0, 2010), (x1, 2010), (x1, 1690), (x0, 1690)]])

    def tabulate_shape(geometry):
        """tabulate's fragments, from the cells' parts inside the geometry
        (cut by the density bands for Calculate)."""
        pieces = [(0, geometry)]
        if args.option == "Calculate":
            pieces = [(1 if d >= HIGH else (2 if d > LOW else 3), geometry.Intersection(band_polygon(x0, x1)))
                      for x0, x1, d in DENSITY_BANDS]
        weights = {}
        for digit, piece in pieces:
            for (row, col), weight in cell_weights(piece).items():
                if grid[row, col] == NODATA:
                    continue
                key = (digit, int(grid[row, col]))
                weights[key] = weights.get(key, 0) + weight
        fragments = {}
        for (digit, c), weight in weights.items():
            land, imp = fragments.setdefault(digit, ({}, {}))
            value = weight * CELL * CELL
            land[c] = value * factor
            imp[c] = value * coefficients[c][column_of(digit) - 1] / 100 * factor
        return fragments

    def column_of(digit):
        return digit + 1 if args.option == "Calculate" else COLUMN_OF_OPTION[args.option]

    def scenario_cells(target):
        """The cells inside a scenario's polygons: the units' own for the
        analysis layer itself."""
        name = target.split("=")[0]
        return zones != 0 if name == "units" else burn(folder, {1: SCENARIOS[name]}) == 1

    if args.cells == "fraction":
        def nodata_area(shape):
            return sum(w for (row, col), w in cell_weights(shape).items() if grid[row, col] == NODATA) * CELL * CELL * factor

        return expected_by_fractions(units, tabulate_shape, nodata_area, args, coefficients, column_of)
    fragments = {}
    for uid, name, _, parts in units:
        mask = (zones == uid) & (grid != NODATA)
        fragments[uid] = tabulate(mask) if mask.any() else None
    # Each cell takes the class of the last scenario holding it: a
    # scenario's piece is its cells less those of the scenarios after it.
    claimed = [scenario_cells(target) for target in args.scenario]
    for k, target in enumerate(args.scenario):
        target_class = int(target.split("=")[1])
        piece = claimed[k].copy()
        for later in claimed[k + 1:]:
            piece &= ~later
        for uid in fragments:
            mask = (zones == uid) & (grid != NODATA) & piece
            if fragments[uid] is None or not mask.any():
                continue
            for digit, (s_land, s_imp) in tabulate(mask).items():
                land, imp = fragments[uid][digit]
                for c in s_land:
                    land[c] = land.get(c, 0) - s_land[c]
                    imp[c] = imp.get(c, 0) - s_imp[c]
                land[target_class] = land.get(target_class, 0) + sum(s_land.values())
                imp[target_class] = land[target_class] * coefficients[target_class][column_of(digit) - 1] / 100
    nodata = {uid: int(np.count_nonzero((zones == uid) & (grid == NODATA))) * CELL * CELL * factor
              for uid, _, _, _ in units}
    return summed_and_complete(fragments, units, lambda g, s: g.Intersects(s), nodata, coefficients)


def measured_groups(folder, args):
    """key -> (measured area, class -> measured area), the units of a key summed."""
    grid = gdal.Open(os.path.join(folder, "lc.tif")).ReadAsArray()
    selected = {int(v) for v in args.selected.split(",")} if args.selected else None
    units = [u for u in UNITS if selected is None or u[0] in selected]
    groups = {}
    for uid, (area, by_class) in measured_areas(folder, args, units, grid, FACTORS[args.units]).items():
        total, classes = groups.setdefault(key_of(args.field, uid), [0.0, {}])
        groups[key_of(args.field, uid)][0] = total + area
        for c, value in by_class.items():
            classes[c] = classes.get(c, 0) + value
    return groups


def expected_by_fractions(units, tabulate_shape, nodata_area, args, coefficients, column_of):
    """expected's result by the cells' parts inside each unit and piece."""
    shapes = {uid: union(parts) for uid, _, _, parts in units}
    fragments = {uid: (tabulate_shape(shape) or None) for uid, shape in shapes.items()}

    def scenario_shape(target):
        name = target.split("=")[0]
        return union([p for _, _, _, parts in units for p in parts]) if name == "units" else union(SCENARIOS[name])

    claimed = [scenario_shape(target) for target in args.scenario]
    for k, target in enumerate(args.scenario):
        target_class = int(target.split("=")[1])
        piece = claimed[k]
        for later in claimed[k + 1:]:
            piece = piece.Difference(later)
        parts = {uid: tabulate_shape(shapes[uid].Intersection(piece)) for uid in shapes}
        for uid, pieces in parts.items():
            if fragments[uid] is None or not pieces:
                continue
            for digit, (s_land, s_imp) in pieces.items():
                land, imp = fragments[uid][digit]
                for c in s_land:
                    # A part's share of a cell may pass the unit's by a rounding error.
                    land[c] = max(0.0, land.get(c, 0) - s_land[c])
                    imp[c] = max(0.0, imp.get(c, 0) - s_imp[c])
                land[target_class] = land.get(target_class, 0) + sum(s_land.values())
                imp[target_class] = land[target_class] * coefficients[target_class][column_of(digit) - 1] / 100
    def overlaps(geometry, square):
        part = geometry.Intersection(square)
        return part is not None and part.GetDimension() == 2 and part.GetArea() > 0

    nodata = {uid: nodata_area(shape) for uid, shape in shapes.items()}
    return summed_and_complete(fragments, units, overlaps, nodata, coefficients)


def summed_and_complete(fragments, units, meets, nodata, coefficients):
    # Density fragments summed back to units.
    result = {}
    for uid, pieces in fragments.items():
        if pieces is None:
            result[uid] = None
            continue
        land, imp = {}, {}
        for piece_land, piece_imp in pieces.values():
            for c, value in piece_land.items():
                land[c] = land.get(c, 0) + value
            for c, value in piece_imp.items():
                imp[c] = imp.get(c, 0) + value
        result[uid] = [land, imp]
    complete = {}
    squares = [ogr.CreateGeometryFromWkt("POLYGON(" + ring_wkt(cells(c, r, c + 1, r + 1)) + ")")
               for c, r in NODATA_CELLS]
    for uid, _, _, parts in units:
        geometries = [ogr.CreateGeometryFromWkt("POLYGON(" + ring_wkt(p) + ")") for p in parts]
        touches = any(meets(g, s) for g in geometries for s in squares)
        complete[uid] = "N" if touches else ("Y" if result[uid] is not None else "")
    return result, complete, nodata, coefficients


def key_of(field, uid):
    unit = next(u for u in UNITS if u[0] == uid)
    return {"UID": uid, "UNAME": unit[1], "BASIN": BASINS[uid]}[field]


def impervious_nodata(folder, args):
    grid = gdal.Open(os.path.join(folder, "lc.tif")).ReadAsArray()
    zones = burn(folder, {uid: parts for uid, _, _, parts in UNITS})
    at = impervious_at(args.impervious)
    return sum(1 for r, c in zip(*np.nonzero(zones != 0)) if grid[r, c] != NODATA and at(r, c) is None)


def check(folder, output, args):
    result, complete, nodata, coefficients = expected(folder, args)
    feet = args.units == "Feet"
    names = ("TotAcres", "TotISAcr") if feet else ("TotHects", "TotISHec")
    ds = ogr.Open(output)
    layer = ds.GetLayer(0)
    defn = layer.GetLayerDefn()
    field_names = [defn.GetFieldDefn(i).GetName() for i in range(defn.GetFieldCount())]
    out_field = args.output_field or args.field
    wanted = [out_field, names[0], names[1], "pctIS", "Complete"]
    nd_name = "NDAcres" if feet else "NDHects"
    range_names = ("ISLoAcr", "ISHiAcr") if feet else ("ISLoHec", "ISHiHec")
    if args.nodata_area:
        wanted.append(nd_name)
    if args.range:
        wanted += [range_names[0], range_names[1], "pctISLo", "pctISHi"]
    measured_name = "MeasISAcr" if feet else "MeasISHec"
    if args.impervious:
        wanted += [measured_name, "pctMeas"]
        measured = measured_groups(folder, args)
    if field_names != wanted:
        print("fields %s, expected %s" % (field_names, wanted))
        return 1
    # Units grouped by the key: areas add up, one incomplete unit makes the
    # group incomplete.
    groups = {}
    for uid in complete:
        key = key_of(args.field, uid)
        group = groups.setdefault(key, {"total": None, "imp": None, "complete": "", "nodata": 0.0, "land": {},
                                        "classimp": {}})
        group["nodata"] += nodata[uid]
        if result[uid] is not None:
            group["total"] = (group["total"] or 0) + sum(result[uid][0].values())
            group["imp"] = (group["imp"] or 0) + sum(result[uid][1].values())
            for c, value in result[uid][0].items():
                group["land"][c] = group["land"].get(c, 0) + value
            for c, value in result[uid][1].items():
                group["classimp"][c] = group["classimp"].get(c, 0) + value
        if complete[uid] == "N" or (complete[uid] == "Y" and group["complete"] != "N"):
            group["complete"] = complete[uid]
    problems = []
    seen = []
    totals = {}
    for feature in layer:
        key = feature.GetField(out_field)
        seen.append(key)
        group = groups.get(key)
        if group is None:
            problems.append("unexpected unit %r" % key)
            continue
        got_total, got_imp = feature.GetField(names[0]), feature.GetField(names[1])
        got_pct, got_complete = feature.GetField("pctIS"), feature.GetField("Complete") or ""
        if group["total"] is None:
            if got_total not in (None, 0) or got_imp not in (None, 0):
                problems.append("unit %r outside the grid has areas %r, %r" % (key, got_total, got_imp))
        else:
            total, imp = group["total"], group["imp"]
            # The share unrounded: the file keeps two decimals, at most 0.005 off
            # (either neighbour of a share that ends in 5 at the third).
            pct = 0 if total == 0 else imp / total * 100
            for label, want, got, tolerance in ((names[0], total, got_total, 1.5e-6), (names[1], imp, got_imp, 1.5e-6),
                                                ("pctIS", pct, got_pct, 0.0051)):
                if got is None or abs(want - got) > tolerance:
                    problems.append("unit %r %s = %r, expected %r" % (key, label, got, want))
        totals[str(key)] = (got_total, got_imp)
        if args.nodata_area:
            got_nd = feature.GetField(nd_name)
            if got_nd is None or abs(got_nd - group["nodata"]) > 1.5e-6:
                problems.append("unit %r %s = %r, expected %r" % (key, nd_name, got_nd, group["nodata"]))
        if args.range:
            got = [feature.GetField(n) for n in (range_names[0], range_names[1], "pctISLo", "pctISHi")]
            if group["total"] is None:
                if any(g not in (None, 0) for g in got):
                    problems.append("unit %r outside the grid has a range %r" % (key, got))
            else:
                low = sum(a * coefficients[c][3] / 100 for c, a in group["land"].items())
                high = sum(a * coefficients[c][1] / 100 for c, a in group["land"].items())
                total = group["total"]
                # The shares unrounded: the file keeps two decimals, at most 0.005 off.
                want = [low, high, 0 if total == 0 else low / total * 100, 0 if total == 0 else high / total * 100]
                for label, w, g, tolerance in zip((range_names[0], range_names[1], "pctISLo", "pctISHi"), want, got,
                                                  (1.5e-6, 1.5e-6, 0.0051, 0.0051)):
                    if g is None or abs(w - g) > tolerance:
                        problems.append("unit %r %s = %r, expected %r" % (key, label, g, w))
        if args.impervious:
            got = [feature.GetField(measured_name), feature.GetField("pctMeas")]
            if group["total"] is None:
                if any(g not in (None, 0) for g in got):
                    problems.append("unit %r outside the grid has a measure %r" % (key, got))
            else:
                area = measured[key][0]
                want = [area, 0 if group["total"] == 0 else area / group["total"] * 100]
                for label, w, g, tolerance in zip((measured_name, "pctMeas"), want, got, (1.5e-6, 0.0051)):
                    if g is None or abs(w - g) > tolerance:
                        problems.append("unit %r %s = %r, expected %r" % (key, label, g, w))
        if got_complete != group["complete"]:
            problems.append("unit %r Complete = %r, expected %r" % (key, got_complete, group["complete"]))
    if seen != sorted(groups):
        problems.append("units %r, expected %r in ascending key order" % (seen, sorted(groups)))
    if args.class_table:
        problems += check_class_table(args.class_table, groups, seen, totals, coefficients,
                                      measured if args.impervious else None, not args.scenario)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


def check_class_table(path, groups, order, totals, coefficients, measured=None, whole=True):
    """The rows against the groups' class areas: units in the output's
    order, each class with land in the unit once, the sums the totals.
    measured: the measured area per class of each key, in a last column;
    whole: no scenario took a class away, so the rows add up to it."""
    problems = []
    with open(path, "rb") as raw:
        data = raw.read()
    text = data.decode("utf-8")  # raises on anything but UTF-8
    lines = text.split("\r\n")
    header = "unit,class_value,class_name,land_area,impervious_area" + (",measured_impervious_area" if measured else "")
    if lines[0] != header or lines[-1] != "":
        return ["class table header %r or its last line end is wrong" % lines[0]]
    with open(path, newline="", encoding="utf-8") as src:
        rows = list(csv.reader(src))[1:]
    if measured:
        problems += check_measured_column(rows, measured, whole)
        rows = [row[:5] for row in rows]
    units = []
    by_unit = {}
    for unit, value, name, land, imp in rows:
        if not units or units[-1] != unit:
            units.append(unit)
        by_unit.setdefault(unit, []).append((int(value), name, float(land), float(imp)))
        for number in (land, imp):
            if "," in number or len(number.replace("-", "").replace(".", "").split("e")[0].lstrip("0")) > 15:
                problems.append("class table number %r is not in '.' form with at most 15 digits" % number)
    if len(units) != len(set(units)):
        problems.append("class table units %r are not each in one block" % units)
    wanted_order = [str(k) for k in order if groups[k]["total"] is not None and
                    any(round(a, 6) != 0 for a in groups[k]["land"].values())]
    if units != wanted_order:
        problems.append("class table units %r, expected %r" % (units, wanted_order))
    for key in order:
        group = groups[key]
        got = sorted(by_unit.get(str(key), []))
        want = sorted((c, coefficients[c][0], a, group["classimp"].get(c, 0)) for c, a in group["land"].items()
                      if round(a, 6) != 0)
        if [(c, n) for c, n, _, _ in got] != [(c, n) for c, n, _, _ in want]:
            problems.append("unit %r class rows %r, expected %r" % (key, got, want))
            continue
        for (c, _, land, imp), (_, _, want_land, want_imp) in zip(got, want):
            if abs(land - want_land) > 1.5e-6 or abs(imp - want_imp) > 1.5e-6:
                problems.append("unit %r class %d areas %r, %r, expected %r, %r" % (key, c, land, imp, want_land,
                                                                                   want_imp))
        total, total_imp = totals.get(str(key), (None, None))
        if got and (round(sum(r[2] for r in got), 6) != total or round(sum(r[3] for r in got), 6) != total_imp):
            problems.append("unit %r class sums %r, %r, the output's %r, %r" % (
                key, sum(r[2] for r in got), sum(r[3] for r in got), total, total_imp))
    return problems


def check_measured_column(rows, measured, whole):
    problems = []
    sums = {}
    for unit, value, _, _, _, got in rows:
        key = next(k for k in measured if str(k) == unit)
        want = measured[key][1].get(int(value), 0)
        sums[key] = sums.get(key, 0) + float(got)
        if abs(float(got) - want) > 1.5e-6:
            problems.append("unit %r class %s measured %r, expected %r" % (unit, value, got, want))
    for key, total in sums.items():
        if whole and abs(total - measured[key][0]) > 1.5e-6:
            problems.append("unit %r measured class sum %r, expected %r" % (key, total, measured[key][0]))
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("action", choices=["make", "check", "impnodata"])
    parser.add_argument("folder")
    parser.add_argument("output", nargs="?")
    parser.add_argument("--field", default="UID")
    parser.add_argument("--output-field")
    parser.add_argument("--units", default="Meters")
    parser.add_argument("--option", default="Medium")
    parser.add_argument("--selected")
    parser.add_argument("--scenario", action="append", default=[])
    parser.add_argument("--coefficients")
    parser.add_argument("--cells", choices=["centre", "fraction"], default="centre")
    parser.add_argument("--nodata-area", action="store_true")
    parser.add_argument("--range", action="store_true")
    parser.add_argument("--class-table")
    parser.add_argument("--impervious")
    args = parser.parse_args()
    if args.action == "make":
        make(args.folder)
        return 0
    if args.action == "impnodata":
        print(impervious_nodata(args.folder, args))
        return 0
    return check(args.folder, args.output, args)


if __name__ == "__main__":
    sys.exit(main())
