"""The provider's readers of quaro's output, without QGIS: the progress
marks on standard error, the options in `quaro run --help`, the set list,
and where a run's result and its style lie."""

import os
import shutil
import stat
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.environ["QUARO_SOURCE_DIR"], "qgis", "quaro_processing"))

from binary import find_binary  # noqa: E402
from progress_marks import ProgressMarks  # noqa: E402
from result_layer import layer_name, layer_uri, style_path  # noqa: E402
from run_help import output_extensions, parse_run_help, parse_sets  # noqa: E402


def read_all(stream, piece=1):
    marks = ProgressMarks()
    lines = []
    for start in range(0, len(stream), piece):
        lines += marks.feed(stream[start:start + piece])
    last = marks.finish()
    return marks.percent, lines + ([last] if last else [])


class ProgressMarksTest(unittest.TestCase):
    def test_marks_and_messages(self):
        notice = "NODATA Cells!\nSome of the (selected) polygons overlapped NODATA cells.\n"
        cases = [
            # stream, percent at its end, its lines of text
            ("0...10...20...30...40...50...60...70...80...90...100 - done.\n", 100, []),
            ("0...10...20..", 25, []),
            ("0...10...20...30...40...50...60...70...80...90..\n" + notice + ".100 - done.\n", 100,
             ["NODATA Cells!", "Some of the (selected) polygons overlapped NODATA cells."]),
            ("0...10...20...30...40...50...60...70...80...90..\n" + notice, 95, notice.splitlines()),
            ("quaro run: --out must name a shapefile ending in .shp\n", 0,
             ["quaro run: --out must name a shapefile ending in .shp"]),
            # Numbers in messages are no marks.
            ("12 units overlap\n", 0, ["12 units overlap"]),
            ("0...10\n3 of them are empty\n", 10, ["3 of them are empty"]),
            ("", 0, []),
        ]
        for stream, percent, lines in cases:
            for piece in (1, 7, len(stream) or 1):
                with self.subTest(stream=stream, piece=piece):
                    self.assertEqual(read_all(stream, piece), (percent, lines))

    def test_progress_rises_mark_by_mark(self):
        # A number counts once the mark after it shows that it has ended
        # (10 could still become 100).
        marks = ProgressMarks()
        seen = []
        for char in "0...10..":
            marks.feed(char)
            seen.append(marks.percent)
        self.assertEqual(seen, [0, 2.5, 5, 7.5, 7.5, 7.5, 12.5, 15])


HELP = """Estimate the impervious share of analysis units from a land-cover grid
Usage: quaro run [OPTIONS]

Options:
  -h,--help                   Print this help message and exit
  --analysis TEXT REQUIRED    Analysis polygon layer, FILE[:LAYER]
  --units TEXT:{Meters,Feet}  Linear unit of the land-cover grid
  --coefficient TEXT:{High,Medium,Low,Calculate} REQUIRED
                              Coefficient for every unit, or Calculate
  --scenario TEXT ...         Development scenario FILE[:LAYER]=CLASSNAME
  --out TEXT REQUIRED         Output shapefile PATH.shp or GeoPackage PATH.gpkg
  --yes                       Answer OK to the run's questions
  --threads N:INT in [1 - 1024]
                              Threads of the raster passes
  --ratio FLOAT               A number

Exit status: 0 when the output was written
  --not-an-option TEXT        in the footer, after the list
"""


class RunHelpTest(unittest.TestCase):
    def test_options_of_the_help(self):
        options = {o.name: o for o in parse_run_help(HELP)}
        self.assertEqual(list(options),
                         ["analysis", "units", "coefficient", "scenario", "out", "yes", "threads", "ratio"])
        cases = [
            # name, takes a value, type, choices, required, repeatable
            ("analysis", True, "TEXT", [], True, False),
            ("units", True, "TEXT", ["Meters", "Feet"], False, False),
            ("coefficient", True, "TEXT", ["High", "Medium", "Low", "Calculate"], True, False),
            ("scenario", True, "TEXT", [], False, True),
            ("yes", False, "", [], False, False),
            ("threads", True, "INT", [], False, False),
            ("ratio", True, "FLOAT", [], False, False),
        ]
        for name, takes_value, value_type, choices, required, repeatable in cases:
            with self.subTest(name):
                option = options[name]
                self.assertEqual((option.takes_value, option.value_type, option.choices, option.required,
                                  option.repeatable), (takes_value, value_type, choices, required, repeatable))
        self.assertEqual((options["threads"].minimum, options["threads"].maximum), (1, 1024))
        self.assertEqual(options["coefficient"].description, "Coefficient for every unit, or Calculate")
        self.assertEqual(options["yes"].description, "Answer OK to the run's questions")

    def test_output_formats_follow_the_out_option(self):
        self.assertEqual(output_extensions(parse_run_help(HELP)), ["shp", "gpkg"])
        shapefile_only = HELP.replace(" or GeoPackage PATH.gpkg", "")
        self.assertEqual(output_extensions(parse_run_help(shapefile_only)), ["shp"])

    def test_set_names_of_the_list(self):
        self.assertEqual(parse_sets("NLCD 2001-2019\t20\nC-CAP\t24\n\n"), ["NLCD 2001-2019", "C-CAP"])
        self.assertEqual(parse_sets(""), [])


class ResultLayerTest(unittest.TestCase):
    def test_the_layer_and_the_style_a_run_writes(self):
        cases = [
            # --out, --layer-name, what QGIS is to open, the style file quaro writes
            ("/out/sheds_is.shp", "", "/out/sheds_is.shp", "/out/sheds_is.qml"),
            ("/out/sheds_is.shp", "Impervious sheds", "/out/sheds_is.shp", "/out/sheds_is.qml"),
            ("/out/results.gpkg", "", "/out/results.gpkg|layername=results", "/out/results.gpkg.results.qml"),
            ("/out/results.gpkg", "Impervious sheds", "/out/results.gpkg|layername=Impervious sheds",
             "/out/results.gpkg.Impervious sheds.qml"),
            ("/out/run.2024.GPKG", "", "/out/run.2024.GPKG|layername=run.2024", "/out/run.2024.GPKG.run.2024.qml"),
        ]
        for out, given, uri, style in cases:
            with self.subTest(out=out, given=given):
                name = layer_name(out, given)
                self.assertEqual((layer_uri(out, name), style_path(out, name)), (uri, style))


class FindBinaryTest(unittest.TestCase):
    def test_setting_then_prefix_then_path(self):
        prefix = tempfile.mkdtemp(prefix="quaro_prefix_")
        self.addCleanup(shutil.rmtree, prefix, True)
        plugin_dir = os.path.join(prefix, "share", "qgis", "python", "plugins", "quaro_processing")
        os.makedirs(plugin_dir)
        on_path = os.path.join(prefix, "elsewhere", "quaro")
        beside = os.path.join(prefix, "bin", "quaro")
        chosen = os.path.join(prefix, "chosen", "quaro")
        not_a_program = os.path.join(prefix, "chosen", "notes.txt")
        for path, mode in [(on_path, 0o755), (beside, 0o755), (chosen, 0o755), (not_a_program, 0o644)]:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as program:
                program.write("#!/bin/sh\n")
            os.chmod(path, mode)
        path_variable = os.environ.get("PATH", "")
        self.addCleanup(os.environ.__setitem__, "PATH", path_variable)
        os.environ["PATH"] = os.path.dirname(on_path)

        self.assertEqual(find_binary(chosen, plugin_dir), chosen)
        self.assertIsNone(find_binary(not_a_program, plugin_dir), "a setting that names no program")
        self.assertEqual(find_binary("", plugin_dir), beside)
        os.chmod(beside, stat.S_IRUSR)  # no x bit: not even root may run it
        self.assertEqual(find_binary("", plugin_dir), on_path)
        os.remove(beside)
        self.assertEqual(find_binary("", plugin_dir), on_path)
        os.environ["PATH"] = prefix
        self.assertIsNone(find_binary("", plugin_dir))


if __name__ == "__main__":
    unittest.main(verbosity=2)
