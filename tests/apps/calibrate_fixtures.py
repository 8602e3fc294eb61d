"""Grids for `quaro coefficients calibrate` with known per-class distributions, and the figures numpy gives for them.

make DIR writes the grids and expected_*.csv ("value,cells,mean,p25,p75"): the
percentiles as numpy's default (linear) method computes them, the mean as an
exact fraction, each rounded to a tenth with halves upwards.
"""

import sys
from decimal import ROUND_HALF_UP, Decimal
from fractions import Fraction
from pathlib import Path

import numpy as np
from osgeo import gdal, ogr, osr

gdal.UseExceptions()

COLUMNS, ROWS, CELL = 40, 30, 30.0
ORIGIN = (1000.0, 2000.0)
LC_NODATA, IMP_NODATA = 0, 255


def srs(epsg):
    s = osr.SpatialReference()
    s.ImportFromEPSG(epsg)
    return s.ExportToWkt()


def write(path, array, origin=ORIGIN, cell=CELL, epsg=5070, nodata=None, dtype=gdal.GDT_Byte, names=None,
          from_south=False):
    """from_south: the rows stored from the south edge up, the origin at
    the south-west corner (a positive y resolution)."""
    rows, columns = array.shape
    ds = gdal.GetDriverByName("GTiff").Create(str(path), columns, rows, 1, dtype)
    if from_south:
        ds.SetGeoTransform((origin[0], cell, 0, origin[1] - rows * cell, 0, cell))
        array = array[::-1]
    else:
        ds.SetGeoTransform((origin[0], cell, 0, origin[1], 0, -cell))
    ds.SetProjection(srs(epsg))
    band = ds.GetRasterBand(1)
    if nodata is not None:
        band.SetNoDataValue(nodata)
    band.WriteArray(array)
    if names:
        rat = gdal.RasterAttributeTable()
        rat.CreateColumn("Value", gdal.GFT_Integer, gdal.GFU_MinMax)
        rat.CreateColumn("ClassName", gdal.GFT_String, gdal.GFU_Name)
        for row, (value, name) in enumerate(sorted(names.items())):
            rat.SetValueAsInt(row, 0, value)
            rat.SetValueAsString(row, 1, name)
        band.SetDefaultRAT(rat)
    ds.FlushCache()


def tenth(value):
    return Decimal(value).quantize(Decimal("0.1"), rounding=ROUND_HALF_UP)


def expected(path, lc, imp, keep):
    """keep: the cells that count, besides the no-data rules."""
    lines = []
    counted = keep & (lc != LC_NODATA) & (imp != IMP_NODATA)
    for value in sorted(set(lc[counted].tolist())):
        vals = imp[counted & (lc == value)].astype(np.int64)
        mean = Fraction(int(vals.sum()), len(vals))
        mean_tenth = tenth(Decimal(mean.numerator) / Decimal(mean.denominator))
        p25, p75 = (tenth(float(np.percentile(vals, q))) for q in (25, 75))
        lines.append(f"{value},{len(vals)},{mean_tenth},{p25},{p75}")
    Path(path).write_text("\n".join(lines) + "\n")


def make(folder):
    folder = Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    rng = np.random.RandomState(18)
    lc = rng.choice([11, 21, 22, 23, 41], size=(ROWS, COLUMNS), p=[0.25, 0.2, 0.25, 0.275, 0.025]).astype(np.uint8)
    imp = np.zeros((ROWS, COLUMNS), dtype=np.uint8)
    imp[lc == 11] = rng.randint(0, 4, size=int((lc == 11).sum()))  # mostly 0-3
    imp[lc == 21] = 37  # one value only
    imp[lc == 22] = rng.randint(0, 101, size=int((lc == 22).sum()))  # uniform 0-100
    imp[lc == 23] = np.clip(rng.normal(70, 15, size=int((lc == 23).sum())), 0, 100).astype(np.uint8)
    imp[lc == 41] = rng.randint(5, 20, size=int((lc == 41).sum()))
    lc[rng.random_sample((ROWS, COLUMNS)) < 0.05] = LC_NODATA
    imp[rng.random_sample((ROWS, COLUMNS)) < 0.05] = IMP_NODATA
    # A cell out of range under land-cover no-data is skipped, not refused.
    lc[0, 0], imp[0, 0] = LC_NODATA, 200
    names = {11: "Open Water", 21: "Built-up open"}
    write(folder / "lc.tif", lc, nodata=LC_NODATA, names=names)
    write(folder / "imp.tif", imp, nodata=IMP_NODATA)
    everything = np.ones_like(lc, dtype=bool)
    expected(folder / "expected.csv", lc, imp, everything)
    # The same grids stored from the south edge up; a rotated one.
    write(folder / "lc_up.tif", lc, nodata=LC_NODATA, names=names, from_south=True)
    write(folder / "imp_up.tif", imp, nodata=IMP_NODATA, from_south=True)
    gdal.Translate(str(folder / "imp_rotated.tif"), str(folder / "imp.tif")).SetGeoTransform(
        (ORIGIN[0], CELL, 0.5, ORIGIN[1], 0.5, -CELL))

    # Refused pairs.
    write(folder / "imp_half_cell.tif", imp, origin=(ORIGIN[0] + CELL / 2, ORIGIN[1]), nodata=IMP_NODATA)
    write(folder / "imp_cell_size.tif", np.repeat(np.repeat(imp, 2, 0), 2, 1), cell=CELL / 2, nodata=IMP_NODATA)
    write(folder / "imp_other_crs.tif", imp, epsg=32618, nodata=IMP_NODATA)
    write(folder / "imp_far.tif", imp, origin=(ORIGIN[0] + 100 * CELL, ORIGIN[1]), nodata=IMP_NODATA)
    write(folder / "imp_float.tif", imp.astype(np.float32), nodata=IMP_NODATA, dtype=gdal.GDT_Float32)
    out_of_range = imp.copy()
    bad = [(3, 7), (10, 20), (29, 39)]  # (row, column), the first in row order at row 3, column 7
    for row, column in bad:
        lc[row, column] = 22
        out_of_range[row, column] = 127
    write(folder / "lc_for_range.tif", lc, nodata=LC_NODATA)
    write(folder / "imp_127.tif", out_of_range, nodata=IMP_NODATA)
    write(folder / "imp_127_up.tif", out_of_range, nodata=IMP_NODATA, from_south=True)
    mixed = out_of_range.copy()
    mixed[10, 20] = 150
    write(folder / "imp_mixed.tif", mixed, nodata=IMP_NODATA)

    # An Int16 grid on the same lattice, 3 columns east and 2 rows south of
    # the land cover's origin and 5 columns narrower: land-cover cells it
    # doesn't reach count as no data.
    shifted = np.full((ROWS, COLUMNS - 5), -1, dtype=np.int16)
    shifted[: ROWS - 2, :] = imp[2:, 3 : COLUMNS - 2].astype(np.int16)
    shifted[shifted == IMP_NODATA] = -1
    for name, from_south in (("imp_int16_offset.tif", False), ("imp_int16_offset_up.tif", True)):
        write(folder / name, shifted, origin=(ORIGIN[0] + 3 * CELL, ORIGIN[1] - 2 * CELL), nodata=-1,
              dtype=gdal.GDT_Int16, from_south=from_south)
    reached = np.zeros_like(lc, dtype=bool)
    reached[2:, 3 : COLUMNS - 2] = True
    lc_read = np.array(gdal.Open(str(folder / "lc.tif")).ReadAsArray())
    expected(folder / "expected_offset.csv", lc_read, np.where(reached, imp, IMP_NODATA).astype(np.uint8), reached)

    # Two rectangular units; a cell counts when its centre lies inside one.
    units = [("A", 1000 + 4 * CELL + 5, 2000 - 20 * CELL - 5, 1000 + 15 * CELL + 5, 2000 - 3 * CELL + 5),
             ("B", 1000 + 20 * CELL - 10, 2000 - 28 * CELL, 1000 + 35 * CELL - 10, 2000 - 12 * CELL)]
    driver = ogr.GetDriverByName("ESRI Shapefile")
    ds = driver.CreateDataSource(str(folder / "units.shp"))
    reference = osr.SpatialReference()
    reference.ImportFromEPSG(5070)
    layer = ds.CreateLayer("units", reference, ogr.wkbPolygon)
    layer.CreateField(ogr.FieldDefn("UID", ogr.OFTString))
    inside = np.zeros_like(lc, dtype=bool)
    xs = ORIGIN[0] + (np.arange(COLUMNS) + 0.5) * CELL
    ys = ORIGIN[1] - (np.arange(ROWS) + 0.5) * CELL
    for key, x0, y0, x1, y1 in units:
        feature = ogr.Feature(layer.GetLayerDefn())
        feature.SetField("UID", key)
        feature.SetGeometry(ogr.CreateGeometryFromWkt(f"POLYGON(({x0} {y0},{x0} {y1},{x1} {y1},{x1} {y0},{x0} {y0}))"))
        layer.CreateFeature(feature)
        inside |= (ys[:, None] > y0) & (ys[:, None] < y1) & (xs[None, :] > x0) & (xs[None, :] < x1)
    ds = None
    expected(folder / "expected_within.csv", lc_read, imp, inside)

    # The same units declared in another coordinate system.
    ds = driver.CreateDataSource(str(folder / "units_utm.shp"))
    utm = osr.SpatialReference()
    utm.ImportFromEPSG(32618)
    layer = ds.CreateLayer("units_utm", utm, ogr.wkbPolygon)
    layer.CreateField(ogr.FieldDefn("UID", ogr.OFTString))
    feature = ogr.Feature(layer.GetLayerDefn())
    feature.SetField("UID", "A")
    feature.SetGeometry(ogr.CreateGeometryFromWkt("POLYGON((1000 2000,1000 1500,1500 1500,1500 2000,1000 2000))"))
    layer.CreateFeature(feature)
    ds = None


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] != "make":
        sys.exit("usage: calibrate_fixtures.py make DIR")
    make(sys.argv[2])
