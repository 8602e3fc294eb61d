"""Where the run's result lies for QGIS: the layer to load and the style
the run wrote for it."""

import os


def _is_geopackage(path):
    return os.path.splitext(path)[1].lower() == ".gpkg"


def layer_name(path, given):
    """The layer's name as quaro gives it: --layer-name, else the output's base name."""
    return given or os.path.splitext(os.path.basename(path))[0]


def layer_uri(path, name):
    """What QGIS opens: a GeoPackage holds other layers, and without a
    layer name QGIS's OGR provider opens its first."""
    return path + "|layername=" + name if _is_geopackage(path) else path


def style_path(path, name):
    """The .qml the run writes: named after a shapefile, or after a
    GeoPackage and the layer (results.gpkg.sheds.qml)."""
    if _is_geopackage(path):
        return path + "." + name + ".qml"
    return os.path.splitext(path)[0] + ".qml"
