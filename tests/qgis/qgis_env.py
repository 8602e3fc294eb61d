"""What the QGIS tests share: where things are, and a throwaway QGIS profile.

ctest passes QUARO (the built binary), QUARO_SOURCE_DIR and
QUARO_SCREENSHOTS in the environment.
"""

import os
import subprocess
import tempfile

from osgeo import ogr

SOURCE_DIR = os.environ["QUARO_SOURCE_DIR"]
QUARO = os.environ["QUARO"]
SCREENSHOTS = os.environ.get("QUARO_SCREENSHOTS", tempfile.gettempdir())
PLUGIN_PARENT = os.path.join(SOURCE_DIR, "qgis")
SAMPLE = os.path.join(SOURCE_DIR, "data", "sample")
SET = "NLCD 2001-2019"


def sample(name):
    return os.path.join(SAMPLE, name)


def qgis_environment(home):
    """The environment of a headless QGIS with a fresh profile in home and
    the plugin of the source tree on its path."""
    env = dict(os.environ)
    env.update({
        "HOME": home,
        "XDG_RUNTIME_DIR": home,
        "QT_QPA_PLATFORM": "offscreen",
        "QGIS_PLUGINPATH": PLUGIN_PARENT,
        "PATH": os.path.dirname(QUARO) + os.pathsep + env.get("PATH", ""),
        "PYTHONDONTWRITEBYTECODE": "1",
        # QGIS keeps statistics of a grid it opens in an .aux.xml beside it:
        # none in the source tree.
        "GDAL_PAM_ENABLED": "NO",
    })
    return env


def run_quaro_directly(arguments, out):
    """`quaro run` itself, the expectation the provider's run is held to."""
    done = subprocess.run([QUARO, "run"] + arguments + ["--out", out, "--quiet"],
                          stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=120)
    if done.returncode != 0:
        raise AssertionError("quaro run failed ({}): {}".format(done.returncode, done.stderr))


def layer_names(path):
    """The names of the file's layers, in OGR's order."""
    source = ogr.Open(path)
    if source is None:
        raise AssertionError("OGR can't open " + path)
    return [source.GetLayer(i).GetName() for i in range(source.GetLayerCount())]


def attribute_rows(path, layer_name=None):
    """Every feature's attributes as a dict, in the file's order; from its
    first layer unless one is named."""
    source = ogr.Open(path)
    if source is None:
        raise AssertionError("OGR can't open " + path)
    layer = source.GetLayerByName(layer_name) if layer_name else source.GetLayer(0)
    if layer is None:
        raise AssertionError("no layer {} in {}".format(layer_name, path))
    definition = layer.GetLayerDefn()
    names = [definition.GetFieldDefn(i).GetName() for i in range(definition.GetFieldCount())]
    return [{name: feature.GetField(name) for name in names} for feature in layer]
