"""The user's own way to the same numbers: a zone grid from gdal_rasterize,
then zone x class counts with numpy's bincount, strip by strip.

    user_pipeline.py <zones.tif> <landcover.tif> <max zone value>
Prints classified_cells=, nodata_cells= and zones= (zones with a classified cell).
"""
import sys

import numpy as np
from osgeo import gdal

zones_path, classes_path, max_zone = sys.argv[1], sys.argv[2], int(sys.argv[3])
zones_dataset, classes_dataset = gdal.Open(zones_path), gdal.Open(classes_path)  # bands need their datasets alive
zones = zones_dataset.GetRasterBand(1)
classes_band = classes_dataset.GetRasterBand(1)
no_data = classes_band.GetNoDataValue()
width, height = zones.XSize, zones.YSize
counts = np.zeros((max_zone + 1) * 256, dtype=np.int64)
strip = 512
for y in range(0, height, strip):
    rows = min(strip, height - y)
    z = zones.ReadAsArray(0, y, width, rows).astype(np.int64).ravel()
    c = classes_band.ReadAsArray(0, y, width, rows).astype(np.int64).ravel()
    counts += np.bincount(z * 256 + c, minlength=counts.size)
table = counts.reshape(max_zone + 1, 256)[1:]  # zone 0: no polygon
nd = int(no_data) if no_data is not None else -1
classified = table.sum() - (table[:, nd].sum() if nd >= 0 else 0)
nodata = table[:, nd].sum() if nd >= 0 else 0
with_class = table.copy()
if nd >= 0:
    with_class[:, nd] = 0
print(f"classified_cells={classified} nodata_cells={nodata} zones={(with_class.sum(axis=1) > 0).sum()}")
