"""The provider inside a QGIS application: the result loaded with its
style (as the Processing dialog loads it), progress, cancelling, and the
parameters declared from whatever binary the provider finds.

Also renders the styled result into QUARO_SCREENSHOTS/qgis_result.png,
the picture of the README's "From QGIS" section.
"""

import atexit
import os
import shutil
import stat
import sys
import tempfile
import textwrap
import time
import unittest
import xml.etree.ElementTree as ElementTree

import qgis_env

_HOME = tempfile.mkdtemp(prefix="quaro_qgis_home_")
atexit.register(shutil.rmtree, _HOME, True)
os.environ.update(qgis_env.qgis_environment(_HOME))
sys.path[:0] = ["/usr/share/qgis/python/plugins", qgis_env.PLUGIN_PARENT]

from qgis.core import (  # noqa: E402 (after the environment is set)
    QgsApplication,
    QgsFeatureRequest,
    QgsLayerTree,
    QgsLegendModel,
    QgsLegendRenderer,
    QgsLegendSettings,
    QgsMapRendererParallelJob,
    QgsMapSettings,
    QgsProcessingContext,
    QgsProcessingException,
    QgsProcessingFeatureSourceDefinition,
    QgsProcessingFeedback,
    QgsProject,
    QgsProviderRegistry,
    QgsRenderContext,
    QgsVectorLayer,
)
from qgis.PyQt.QtCore import QSize  # noqa: E402
from qgis.PyQt.QtGui import QColor, QImage, QPainter  # noqa: E402

_APP = QgsApplication([], False)
_APP.initQgis()

import processing  # noqa: E402
from processing.core.Processing import Processing  # noqa: E402
from processing.core.ProcessingConfig import ProcessingConfig  # noqa: E402

import quaro_processing  # noqa: E402

Processing.initialize()
_PLUGIN = quaro_processing.classFactory(None)
_PLUGIN.initProcessing()


def use_binary(path):
    ProcessingConfig.setSettingValue("QUARO_BINARY", path)
    _PLUGIN.provider.refreshAlgorithms()


def sample_parameters(out, **more):
    parameters = {
        "ANALYSIS": qgis_env.sample("sheds.shp"),
        "FIELD": "SHED_ID",
        "LANDCOVER": qgis_env.sample("landcov.tif"),
        "SET": qgis_env.SET,
        "COEFFICIENT": "Medium",
        "SCENARIO": [qgis_env.sample("newdev.shp"), "Developed Medium Intensity"],
        "OUTPUT": out,
    }
    parameters.update(more)
    return parameters


class RecordingFeedback(QgsProcessingFeedback):
    """Keeps the progress it was given; cancels once it reaches cancel_at."""

    def __init__(self, cancel_at=None):
        super().__init__()
        self.percents = []
        self.cancel_at = cancel_at
        self.progressChanged.connect(self._record)

    def _record(self, percent):
        self.percents.append(percent)
        if self.cancel_at is not None and percent >= self.cancel_at:
            self.cancel()


_WAIT_FOR_TERM = textwrap.dedent("""\
    trap 'echo TERM > "$here/terminated"; exit 143' TERM
    printf '0...10...' >&2
    while :; do sleep 0.05; done
    """)


def write_fake_quaro(folder, help_text, sets="Only set\t3\n", run=_WAIT_FOR_TERM):
    """A stand-in for quaro: answers --help and the set list as given, and
    on a run does what run says: by default writes a few progress marks,
    then waits to be terminated."""
    with open(os.path.join(folder, "help.txt"), "w") as help_file:
        help_file.write(help_text)
    with open(os.path.join(folder, "sets.txt"), "w") as sets_file:
        sets_file.write(sets)
    path = os.path.join(folder, "quaro")
    with open(path, "w") as script:
        script.write(textwrap.dedent("""\
            #!/bin/sh
            here=$(dirname "$0")
            if [ "$1 $2" = "run --help" ]; then cat "$here/help.txt"; exit 0; fi
            if [ "$1 $2" = "coefficients list" ]; then cat "$here/sets.txt"; exit 0; fi
            """) + run)
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)
    return path


def write_failing_quaro(folder, stderr_text, status):
    """A stand-in for quaro whose run writes stderr_text to standard error
    and exits with status."""
    with open(os.path.join(folder, "stderr.txt"), "w") as stderr_file:
        stderr_file.write(stderr_text)
    return write_fake_quaro(folder, real_help(), sets=qgis_env.SET + "\t20\n",
                            run='cat "$here/stderr.txt" >&2; exit {}\n'.format(status))


def write_paced_quaro(folder):
    """The real quaro behind a relay that hands its standard error on a
    character at a time, each once the provider has read the one before.
    Marks written close together would otherwise reach a busy provider in
    one read, as one step of progress."""
    path = os.path.join(folder, "paced_quaro")
    with open(path, "w") as script:
        script.write(textwrap.dedent("""\
            #!/usr/bin/python3
            import fcntl, os, struct, subprocess, sys, termios, time
            quaro = {quaro!r}
            if sys.argv[1:2] != ["run"] or "--help" in sys.argv:
                os.execv(quaro, [quaro] + sys.argv[1:])
            child = subprocess.Popen([quaro] + sys.argv[1:], stderr=subprocess.PIPE)


            def unread():
                return struct.unpack("i", fcntl.ioctl(2, termios.FIONREAD, bytes(4)))[0]


            for byte in iter(lambda: os.read(child.stderr.fileno(), 1), b""):
                os.write(2, byte)
                while unread():
                    time.sleep(0.001)
            sys.exit(child.wait())
            """).format(quaro=qgis_env.QUARO))
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)
    return path


def shares(features):
    """Each unit's pctIS, None where it has none, from OGR's rows or QGIS's features."""
    def plain(value):
        return None if value is None or (hasattr(value, "isNull") and value.isNull()) else value

    return {feature["SHED_ID"]: plain(feature["pctIS"]) for feature in features}


def with_legend(layer, map_image):
    """The map with the layer's legend, as QGIS draws it, on its right."""
    root = QgsLayerTree()
    root.addLayer(layer)
    model = QgsLegendModel(root)  # the renderer only points at it
    legend = QgsLegendRenderer(model, QgsLegendSettings())
    zoom = 2.5  # the legend's 96 dpi text is small beside the map
    margin, legend_width = 20, 200
    image = QImage(map_image.width() + legend_width, map_image.height(), QImage.Format_ARGB32)
    image.fill(QColor("white"))
    painter = QPainter(image)
    painter.drawImage(0, 0, map_image)
    painter.translate(map_image.width() + margin, margin)
    painter.scale(zoom, zoom)
    legend.drawLegend(QgsRenderContext.fromQPainter(painter))
    painter.end()
    return image


def real_help():
    import subprocess

    return subprocess.run([qgis_env.QUARO, "run", "--help"], capture_output=True, text=True, check=True).stdout


class ProviderInQgisTest(unittest.TestCase):
    def setUp(self):
        use_binary(qgis_env.QUARO)
        self.work = tempfile.mkdtemp(prefix="quaro_qgis_run_")
        self.addCleanup(shutil.rmtree, self.work, True)
        QgsProject.instance().clear()

    def test_the_result_is_loaded_with_the_style_the_run_wrote(self):
        use_binary(write_paced_quaro(self.work))
        out = os.path.join(self.work, "sheds_is.shp")
        feedback = RecordingFeedback()
        results = processing.runAndLoadResults(
            "quaro:run", sample_parameters(out, LAYER_NAME="Impervious sheds"), feedback=feedback,
            context=QgsProcessingContext())
        self.assertEqual(results["OUTPUT"], out)

        loaded = QgsProject.instance().mapLayersByName("Impervious sheds")
        self.assertEqual(len(loaded), 1, [layer.name() for layer in QgsProject.instance().mapLayers().values()])
        layer = loaded[0]
        style = ElementTree.parse(out[:-4] + ".qml").getroot()
        self.assertEqual(layer.renderer().type(), style.find("renderer-v2").get("type"))
        self.assertEqual([rule.label() for rule in layer.renderer().rootRule().children()],
                         [rule.get("label") for rule in style.iter("rule")])

        # quaro's marks, read as they came: rising, in steps of 2.5, to the end.
        self.assertGreater(len(set(feedback.percents)), 10, feedback.percents)
        self.assertEqual(feedback.percents, sorted(feedback.percents))
        self.assertEqual(feedback.percents[-1], 100)

        self.render(layer, style, os.path.join(qgis_env.SCREENSHOTS, "qgis_result.png"))

    def render(self, layer, style, path):
        settings = QgsMapSettings()
        settings.setLayers([layer])
        settings.setDestinationCrs(layer.crs())
        extent = layer.extent()
        extent.grow(extent.width() * 0.03)
        settings.setExtent(extent)
        settings.setOutputSize(QSize(760, 640))
        settings.setBackgroundColor(QColor("white"))
        job = QgsMapRendererParallelJob(settings)
        job.start()
        job.waitForFinished()
        image = with_legend(layer, job.renderedImage())
        os.makedirs(os.path.dirname(path), exist_ok=True)
        self.assertTrue(image.save(path), path)

        # The sample's units fall into all three classes, and one (outside
        # the grid) has no value: every fill colour of the style shows.
        drawn = {image.pixel(x, y) for x in range(0, image.width(), 2) for y in range(0, image.height(), 2)}
        for prop in style.iter("prop"):
            if prop.get("k") == "color":
                red, green, blue, _ = (int(v) for v in prop.get("v").split(","))
                self.assertIn(QColor(red, green, blue).rgb(), drawn, prop.get("v"))

    def test_cancelling_terminates_quaro(self):
        fake = write_fake_quaro(self.work, real_help().replace("Only set", "x"), sets=qgis_env.SET + "\t20\n")
        use_binary(fake)
        feedback = RecordingFeedback(cancel_at=10)
        started = time.monotonic()
        with self.assertRaises(QgsProcessingException):
            processing.run("quaro:run", sample_parameters(os.path.join(self.work, "never.shp")),
                           feedback=feedback, context=QgsProcessingContext())
        self.assertLess(time.monotonic() - started, 10)
        self.assertTrue(os.path.exists(os.path.join(self.work, "terminated")), "quaro got no SIGTERM")
        # "0...10..." came in one piece: 10 and three dots of 2.5.
        self.assertEqual(feedback.percents, [17.5])

    def test_cancelling_a_calibration_terminates_quaro_and_writes_no_table(self):
        fake = write_fake_quaro(self.work, real_help(), sets=qgis_env.SET + "\t20\n")
        use_binary(fake)
        feedback = RecordingFeedback(cancel_at=10)
        table = os.path.join(self.work, "table.txt")
        with self.assertRaises(QgsProcessingException):
            processing.run("quaro:calibrate", {
                "LANDCOVER": qgis_env.sample("landcov.tif"), "IMPERVIOUS": qgis_env.sample("landcov.tif"),
                "NAME": "Never", "FROM": qgis_env.SET, "OUTPUT_TABLE": table},
                feedback=feedback, context=QgsProcessingContext())
        self.assertTrue(os.path.exists(os.path.join(self.work, "terminated")), "quaro got no SIGTERM")
        self.assertEqual(feedback.percents, [17.5])
        self.assertFalse(os.path.exists(table))

    def test_a_failed_run_reports_the_last_thing_quaro_said(self):
        marks = "0...10...20..\n"
        cases = [
            # what quaro writes on standard error, its exit status, the error Processing reports
            ("a message box", marks + "Output In Use\nnever.shp is open in another program.\n", 1,
             "quaro run stopped (exit status 1): never.shp is open in another program."),
            ("a parse error", "--analysis is required\nRun with --help for more information.\n", 2,
             "quaro run stopped (exit status 2): --analysis is required"),
            ("no last line break", "Out Of Space\nThe output's folder is full", 1,
             "quaro run stopped (exit status 1): The output's folder is full"),
            ("a marked error", "NODATA Cells!\nquaro run: the grid can't be read\nSome cells had no data\n", 1,
             "quaro run: the grid can't be read"),
            ("nothing said", marks + "\n", 1, "quaro run stopped (exit status 1)"),
        ]
        for name, stderr_text, status, expected in cases:
            with self.subTest(name):
                use_binary(write_failing_quaro(self.work, stderr_text, status))
                with self.assertRaises(QgsProcessingException) as raised:
                    processing.run("quaro:run", sample_parameters(os.path.join(self.work, "never.shp")),
                                   feedback=QgsProcessingFeedback(), context=QgsProcessingContext())
                self.assertEqual(str(raised.exception), expected)

    def test_a_geopackage_result_is_loaded_as_the_layer_the_run_wrote(self):
        out = os.path.join(self.work, "sheds_is.gpkg")
        cases = [
            # the older layer's --layer-name (None: its default), the run's LAYER_NAME, the result's layer
            ("older", None, "sheds_is"),
            (None, "Impervious sheds", "Impervious sheds"),
        ]
        for older, given, name in cases:
            with self.subTest(name):
                QgsProject.instance().clear()
                if os.path.exists(out):
                    os.remove(out)
                # An older result with other numbers, first in the GeoPackage:
                # QGIS opens that one when no layer is named.
                qgis_env.run_quaro_directly(
                    ["--analysis", qgis_env.sample("sheds.shp"), "--field", "SHED_ID",
                     "--landcover", qgis_env.sample("landcov.tif"), "--set", qgis_env.SET,
                     "--coefficient", "Low"] + (["--layer-name", older] if older else []), out)
                older_name = older or "sheds_is"
                self.assertEqual(qgis_env.layer_names(out)[0], older_name)

                results = processing.runAndLoadResults(
                    "quaro:run", sample_parameters(out, LAYER_NAME=given), feedback=QgsProcessingFeedback(),
                    context=QgsProcessingContext())
                self.assertEqual(results["OUTPUT"], out + "|layername=" + name)

                layers = list(QgsProject.instance().mapLayers().values())
                self.assertEqual(len(layers), 1, [layer.source() for layer in layers])
                layer = layers[0]
                source = QgsProviderRegistry.instance().decodeUri("ogr", layer.source())
                self.assertEqual((source["path"], source["layerName"]), (out, name))
                self.assertEqual(sorted(qgis_env.layer_names(out)), sorted([older_name, name, "layer_styles"]),
                                 "the older layer is kept")

                written = shares(qgis_env.attribute_rows(out, name))
                self.assertNotEqual(written, shares(qgis_env.attribute_rows(out, older_name)), "other numbers")
                self.assertEqual(shares(layer.getFeatures()), written)

                # QGIS takes a GeoPackage layer's style from its layer_styles
                # row before any file: this shows the style is the layer's.
                style = ElementTree.parse(out + "." + name + ".qml").getroot()
                self.assertEqual([rule.label() for rule in layer.renderer().rootRule().children()],
                                 [rule.get("label") for rule in style.iter("rule")])

    def test_the_parameters_follow_the_binary_the_provider_finds(self):
        # A binary without --where and with two options this provider has
        # never heard of: one with choices, one a flag.
        help_text = "\n".join(line for line in real_help().splitlines() if not line.startswith("  --where"))
        help_text = help_text.replace(
            "  --yes ", "  --edges TEXT:{inner,outer}\n"
                        "                              Which edge cells a unit takes\n"
                        "  --nodata-area               Add each unit's area without land-cover data\n"
                        "  --yes ")
        use_binary(write_fake_quaro(self.work, help_text, sets="First\t3\nSecond set\t5\n"))
        algorithm = QgsApplication.processingRegistry().algorithmById("quaro:run")
        names = [p.name() for p in algorithm.parameterDefinitions()]

        self.assertNotIn("WHERE", names)
        edges = algorithm.parameterDefinition("EDGES")
        self.assertEqual((edges.type(), edges.options()), ("enum", ["inner", "outer"]))
        self.assertTrue(edges.flags() & edges.FlagOptional)
        self.assertEqual(algorithm.parameterDefinition("NODATA_AREA").type(), "boolean")
        self.assertEqual(algorithm.parameterDefinition("SET").options(), ["First", "Second set"])

        use_binary(qgis_env.QUARO)
        algorithm = QgsApplication.processingRegistry().algorithmById("quaro:run")
        self.assertIsNotNone(algorithm.parameterDefinition("WHERE"))
        self.assertIsNone(algorithm.parameterDefinition("EDGES"))
        # The real binary's --cells, an enum as every option with choices.
        cells = algorithm.parameterDefinition("CELLS")
        self.assertEqual((cells.type(), cells.options()), ("enum", ["centre", "fraction"]))
        # --impervious takes a grid of the map, and may be left empty.
        impervious = algorithm.parameterDefinition("IMPERVIOUS")
        self.assertEqual(impervious.type(), "raster")
        self.assertTrue(impervious.flags() & impervious.FlagOptional)

    def test_a_binary_that_does_not_run_is_named_in_the_error(self):
        not_a_program = os.path.join(self.work, "quaro.txt")
        with open(not_a_program, "w") as text:
            text.write("not a program\n")
        use_binary(not_a_program)
        with self.assertRaisesRegex(QgsProcessingException, "QUARO_BINARY"):
            processing.run("quaro:run", sample_parameters(os.path.join(self.work, "x.shp")),
                           feedback=QgsProcessingFeedback(), context=QgsProcessingContext())

    def project_context(self):
        context = QgsProcessingContext()
        context.setProject(QgsProject.instance())
        return context

    def test_a_selection_or_a_filter_of_the_layer_limits_the_units(self):
        # Kent: the western units, as OGR selects them from the file.
        kent = sorted(row["SHED_ID"] for row in qgis_env.attribute_rows(qgis_env.sample("sheds.shp"))
                      if row["COUNTY"] == "Kent")
        self.assertGreater(len(kent), 3)
        cases = [("selection", '"SHED_ID" IN (3, 4, 5)', "", [3, 4, 5]),
                 ("subset", "", "\"COUNTY\" = 'Kent'", kent)]
        for name, selection, subset, expected in cases:
            with self.subTest(name):
                sheds = QgsVectorLayer(qgis_env.sample("sheds.shp"), "sheds", "ogr")
                QgsProject.instance().addMapLayer(sheds)
                if selection:
                    sheds.selectByExpression(selection)
                if subset:
                    self.assertTrue(sheds.setSubsetString(subset))
                out = os.path.join(self.work, name + ".shp")
                analysis = QgsProcessingFeatureSourceDefinition(sheds.id(), bool(selection))
                processing.run("quaro:run", sample_parameters(out, ANALYSIS=analysis),
                               feedback=QgsProcessingFeedback(), context=self.project_context())
                self.assertEqual(sorted(set(row["SHED_ID"] for row in qgis_env.attribute_rows(out))),
                                 expected)

    def test_a_scenario_layer_in_memory_counts_as_its_file(self):
        planned = QgsVectorLayer(qgis_env.sample("newdev.shp"), "newdev", "ogr")
        in_memory = planned.materialize(QgsFeatureRequest())
        in_memory.setName("planned")
        QgsProject.instance().addMapLayer(in_memory)
        self.assertEqual(in_memory.providerType(), "memory")
        from_memory = os.path.join(self.work, "from_memory.shp")
        from_file = os.path.join(self.work, "from_file.shp")
        scenario = [in_memory.id(), "Developed Medium Intensity"]
        processing.run("quaro:run", sample_parameters(from_memory, SCENARIO=scenario),
                       feedback=QgsProcessingFeedback(), context=self.project_context())
        processing.run("quaro:run", sample_parameters(from_file), feedback=QgsProcessingFeedback(),
                       context=self.project_context())
        self.assertEqual(qgis_env.attribute_rows(from_memory), qgis_env.attribute_rows(from_file))
        without = os.path.join(self.work, "without.shp")
        processing.run("quaro:run", sample_parameters(without, SCENARIO=None), feedback=QgsProcessingFeedback(),
                       context=self.project_context())
        self.assertNotEqual(qgis_env.attribute_rows(without), qgis_env.attribute_rows(from_file),
                            "the scenario changes the result")


if __name__ == "__main__":
    unittest.main(verbosity=2)
