"""quaro:run through QGIS's Processing executor, qgis_process, headless.

Debian's /usr/bin/qgis_process passes --noversioncheck, which the executor
refuses, so the test calls qgis_process.bin itself. A plugin found on
QGIS_PLUGINPATH is loaded only once it is enabled.
"""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

from osgeo import ogr

import qgis_env

QGIS_PROCESS = shutil.which("qgis_process.bin") or "/usr/bin/qgis_process.bin"


class QgisProcessTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not os.access(QGIS_PROCESS, os.X_OK):
            raise AssertionError("qgis_process.bin is not installed (scripts/bootstrap --test installs qgis)")
        cls.home = tempfile.mkdtemp(prefix="quaro_qgis_home_")
        cls.env = qgis_env.qgis_environment(cls.home)
        enabled = cls.qgis_process(["plugins", "enable", "quaro_processing"])
        if enabled.returncode != 0:
            raise AssertionError("enabling the plugin failed: " + enabled.stdout + enabled.stderr)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.home, ignore_errors=True)

    @classmethod
    def qgis_process(cls, arguments):
        return subprocess.run([QGIS_PROCESS] + arguments, env=cls.env, stdin=subprocess.DEVNULL,
                              capture_output=True, text=True, timeout=120)

    def qgis_json(self, arguments):
        done = self.qgis_process(["--json"] + arguments)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        return json.loads(done.stdout)

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="quaro_qgis_run_")
        self.addCleanup(shutil.rmtree, self.work, True)

    def test_the_provider_lists_its_algorithm(self):
        listing = self.qgis_json(["list"])
        provider = listing["providers"].get("quaro")
        self.assertIsNotNone(provider, "no provider quaro in " + ", ".join(listing["providers"]))
        self.assertEqual(provider["name"], "QUARO")
        self.assertEqual(provider["algorithms"]["quaro:run"]["name"], "Estimate impervious surface")
        self.assertEqual(provider["supported_output_vector_extensions"][0], "shp")
        self.assertFalse(provider["supports_non_file_based_output"])

    def test_every_option_of_the_binary_is_a_parameter(self):
        help_text = subprocess.run([qgis_env.QUARO, "run", "--help"], capture_output=True, text=True).stdout
        # "  --where TEXT", or with the short form first, "  -o,--out TEXT".
        options = set(re.findall(r"^  (?:-[a-z],)?--([a-z][a-z-]*)", help_text, re.MULTILINE)) - {"help"}
        expected = {"OUTPUT" if o == "out" else o.upper().replace("-", "_") for o in options}
        parameters = self.qgis_json(["help", "quaro:run"])["parameters"]
        self.assertEqual(set(parameters), expected)

        types = {name: p["raw_definition"]["parameter_type"] for name, p in parameters.items()}
        for name, kind in [("ANALYSIS", "source"), ("FIELD", "field"), ("LANDCOVER", "raster"),
                           ("UNITS", "enum"), ("SET", "enum"), ("COEFFICIENT", "enum"),
                           ("SCENARIO", "matrix"), ("OUTPUT", "vectorDestination"), ("WHERE", "string"),
                           ("THREADS", "number"), ("YES", "boolean")]:
            self.assertEqual(types[name], kind, name)
        options_of = {name: p["raw_definition"].get("options") for name, p in parameters.items()}
        self.assertEqual(options_of["UNITS"], ["Meters", "Feet"])
        self.assertTrue(parameters["UNITS"]["optional"])
        self.assertEqual(options_of["COEFFICIENT"], ["High", "Medium", "Low", "Calculate"])
        # The installation's store holds these two sets (data/etc/isprops.xml).
        self.assertEqual(options_of["SET"], ["NLCD 2001-2019", "C-CAP"])
        self.assertEqual(parameters["SCENARIO"]["raw_definition"]["headers"], ["Layer", "Class"])
        self.assertEqual(parameters["FIELD"]["raw_definition"]["parent_layer"], "ANALYSIS")

    def test_a_processing_run_gives_what_quaro_run_gives(self):
        cases = [
            ("scenario", [
                "SET=" + qgis_env.SET, "COEFFICIENT=Medium",
                "SCENARIO=" + qgis_env.sample("newdev.shp") + ",Developed Medium Intensity"],
             ["--set", qgis_env.SET, "--coefficient", "Medium",
              "--scenario", qgis_env.sample("newdev.shp") + "=Developed Medium Intensity"]),
            ("density and filter", [
                "SET=" + qgis_env.SET, "COEFFICIENT=Calculate", "UNITS=Meters",
                "DENSITY=" + qgis_env.sample("popdens.shp"), "DENSITY_FIELD=DENSITY", "HIGH=1000", "LOW=200",
                "WHERE=COUNTY = 'Kent'", "THREADS=2"],
             ["--set", qgis_env.SET, "--coefficient", "Calculate", "--units", "Meters",
              "--density", qgis_env.sample("popdens.shp"), "--density-field", "DENSITY",
              "--high", "1000", "--low", "200", "--where", "COUNTY = 'Kent'", "--threads", "2"]),
        ]
        inputs = ["ANALYSIS=" + qgis_env.sample("sheds.shp"), "FIELD=SHED_ID",
                  "LANDCOVER=" + qgis_env.sample("landcov.tif")]
        direct_inputs = ["--analysis", qgis_env.sample("sheds.shp"), "--field", "SHED_ID",
                         "--landcover", qgis_env.sample("landcov.tif")]
        for name, parameters, options in cases:
            with self.subTest(name):
                through_qgis = os.path.join(self.work, name.replace(" ", "_") + "_qgis.shp")
                direct = os.path.join(self.work, name.replace(" ", "_") + "_direct.shp")
                run = self.qgis_json(["run", "quaro:run", "--"] + inputs + parameters + ["OUTPUT=" + through_qgis])
                self.assertEqual(run["results"]["OUTPUT"], through_qgis)
                qgis_env.run_quaro_directly(direct_inputs + options, direct)

                rows = qgis_env.attribute_rows(through_qgis)
                self.assertEqual(rows, qgis_env.attribute_rows(direct))
                self.assertEqual(len(rows), self.units(options), "one feature per unit")
                self.assertTrue(os.path.exists(through_qgis[:-4] + ".qml"), "the style beside the output")

    def units(self, options):
        """The analysis units the run covers, counted by OGR."""
        where = options[options.index("--where") + 1] if "--where" in options else None
        source = ogr.Open(qgis_env.sample("sheds.shp"))
        sql = "SELECT DISTINCT SHED_ID FROM sheds" + (" WHERE " + where if where else "")
        result = source.ExecuteSQL(sql)
        count = result.GetFeatureCount()
        source.ReleaseResultSet(result)
        return count

    def test_calibrate_declares_its_parameters(self):
        parameters = self.qgis_json(["help", "quaro:calibrate"])["parameters"]
        types = {name: p["raw_definition"]["parameter_type"] for name, p in parameters.items()}
        self.assertEqual(types, {
            "LANDCOVER": "raster", "IMPERVIOUS": "raster", "NAME": "string", "WITHIN": "source",
            "FIELD": "field", "MIN_CELLS": "number", "FROM": "enum", "STORE": "file",
            "OUTPUT_TABLE": "fileDestination"})
        self.assertEqual(parameters["MIN_CELLS"]["default_value"], 100)
        self.assertEqual(parameters["MIN_CELLS"]["raw_definition"]["data_type"], 0, "whole numbers")
        self.assertEqual(parameters["FROM"]["raw_definition"]["options"], ["NLCD 2001-2019", "C-CAP"])
        self.assertTrue(parameters["FROM"]["optional"])
        self.assertTrue(parameters["WITHIN"]["optional"])
        self.assertEqual(parameters["FIELD"]["raw_definition"]["parent_layer"], "WITHIN")

    def calibration_grids(self):
        sys.path.insert(0, os.path.join(qgis_env.SOURCE_DIR, "tests", "apps"))
        import calibrate_fixtures

        grids = os.path.join(self.work, "grids")
        calibrate_fixtures.make(grids)
        return grids

    def store_copy(self, name):
        store = os.path.join(self.work, name)
        shutil.copyfile(os.path.join(qgis_env.SOURCE_DIR, "data", "etc", "isprops.xml"), store)
        return store

    def test_calibrate_adds_the_set_and_writes_the_printed_table(self):
        grids = self.calibration_grids()
        store, direct_store = self.store_copy("store.xml"), self.store_copy("direct.xml")
        options = ["--landcover", os.path.join(grids, "lc.tif"), "--impervious", os.path.join(grids, "imp.tif"),
                   "--name", "Measured", "--from", qgis_env.SET, "--min-cells", "100"]
        direct = subprocess.run([qgis_env.QUARO, "coefficients", "--store", direct_store, "calibrate", "--quiet"]
                                + options, capture_output=True, text=True, timeout=120)
        self.assertEqual(direct.returncode, 0, direct.stderr)

        for extension in ("txt", "html"):
            with self.subTest(extension):
                name = "Measured " + extension
                table = os.path.join(self.work, "table." + extension)
                run = self.qgis_json(["run", "quaro:calibrate", "--",
                                      "LANDCOVER=" + os.path.join(grids, "lc.tif"),
                                      "IMPERVIOUS=" + os.path.join(grids, "imp.tif"),
                                      "NAME=" + name, "FROM=" + qgis_env.SET, "STORE=" + store,
                                      "OUTPUT_TABLE=" + table])
                self.assertEqual(run["results"]["OUTPUT_TABLE"], table)
                listed = subprocess.run([qgis_env.QUARO, "coefficients", "--store", store, "list"],
                                        capture_output=True, text=True, check=True).stdout
                self.assertIn(name + "\t", listed)
                with open(table, encoding="utf-8") as written:
                    text = written.read()
                if extension == "txt":
                    self.assertEqual(text, direct.stdout)
                else:
                    self.assert_html_holds_the_rows(text, direct.stdout, grids)

    def assert_html_holds_the_rows(self, text, printed, grids):
        cells = re.findall(r"<t[hd]>(.*?)</t[hd]>", text)
        self.assertEqual(cells[:7], ["Value", "ClassName", "Cells", "Mean", "P25", "P75", "Taken from"])
        rows = [cells[i:i + 7] for i in range(7, len(cells), 7)]
        self.assertEqual(len(rows), len(printed.splitlines()) - 1)
        with open(os.path.join(grids, "expected.csv")) as expected:
            measured = [line.split(",") for line in expected.read().split()]
        by_value = {row[0]: row for row in rows}
        for value, count, mean, p25, p75 in measured:
            if int(count) >= 100:
                self.assertEqual(by_value[value][2:7], [count, mean, p25, p75, ""], value)
        self.assertEqual(by_value["41"][6], qgis_env.SET + " (too few cells)")
        self.assertEqual(by_value["11"][1], "Open Water")

    def test_a_refused_calibration_reports_quaros_message_and_adds_nothing(self):
        grids = self.calibration_grids()
        store = self.store_copy("store.xml")
        with open(store, "rb") as before_file:
            before = before_file.read()
        done = self.qgis_process(["run", "quaro:calibrate", "--",
                                  "LANDCOVER=" + os.path.join(grids, "lc.tif"),
                                  "IMPERVIOUS=" + os.path.join(grids, "imp_float.tif"),
                                  "NAME=Float", "STORE=" + store,
                                  "OUTPUT_TABLE=" + os.path.join(self.work, "table.txt")])
        self.assertNotEqual(done.returncode, 0)
        self.assertIn("floating-point", done.stdout + done.stderr)
        with open(store, "rb") as after:
            self.assertEqual(after.read(), before)

    def test_a_refused_run_reports_quaros_message(self):
        out = os.path.join(self.work, "refused.shp")
        done = self.qgis_process(["run", "quaro:run", "--", "ANALYSIS=" + qgis_env.sample("sheds.shp"),
                                  "FIELD=SHED_NAME", "LANDCOVER=" + qgis_env.sample("landcov.tif"),
                                  "SET=" + qgis_env.SET, "COEFFICIENT=Calculate", "OUTPUT=" + out])
        self.assertNotEqual(done.returncode, 0)
        self.assertIn("--coefficient Calculate needs --density", done.stdout + done.stderr)
        self.assertFalse(os.path.exists(out))


if __name__ == "__main__":
    unittest.main(verbosity=2)
