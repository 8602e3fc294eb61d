"""The QUARO Processing provider (id "quaro").

It asks the quaro binary once, when it loads, for the options of
`quaro run` and the installation's coefficient sets, and declares the
algorithms' parameters from them: quaro:run and quaro:calibrate.
"""

import os

from qgis.core import QgsProcessingProvider
from processing.core.ProcessingConfig import ProcessingConfig, Setting

from . import binary as quaro_binary
from .calibrate_algorithm import QuaroCalibrateAlgorithm
from .run_algorithm import QuaroRunAlgorithm
from .run_help import RunOption, output_extensions, parse_run_help, parse_sets

_PLUGIN_DIR = os.path.dirname(__file__)
# Without a binary to ask, the options every quaro has; the algorithm then
# says where to set the binary when it runs.
_BASE_OPTIONS = [
    RunOption("analysis", True, "TEXT", required=True),
    RunOption("field", True, "TEXT", required=True),
    RunOption("landcover", True, "TEXT", required=True),
    RunOption("units", True, "TEXT", choices=["Meters", "Feet"]),
    RunOption("set", True, "TEXT", required=True),
    RunOption("coefficient", True, "TEXT", choices=["High", "Medium", "Low", "Calculate"], required=True),
    RunOption("out", True, "TEXT", required=True),
]


class QuaroProvider(QgsProcessingProvider):
    def __init__(self):
        super().__init__()
        self._options = list(_BASE_OPTIONS)
        self._set_names = []
        self._asked = None  # the binary whose help the algorithm was declared from
        self._post_processors = {}  # by output path: one run's loading at a time per output

    def id(self):
        return "quaro"

    def name(self):
        return "QUARO"

    def longName(self):  # noqa: N802 (QGIS's name)
        return "QUARO impervious surface estimation"

    def load(self):
        ProcessingConfig.settingIcons[self.name()] = self.icon()
        ProcessingConfig.addSetting(Setting(
            self.name(), quaro_binary.BINARY_SETTING,
            "quaro program (empty: the one installed with the plugin, else the one on PATH)", "",
            valuetype=Setting.FILE))
        ProcessingConfig.readSettings()
        self.refreshAlgorithms()
        return True

    def unload(self):
        ProcessingConfig.removeSetting(quaro_binary.BINARY_SETTING)

    def binary(self):
        setting = ProcessingConfig.getSetting(quaro_binary.BINARY_SETTING) or ""
        return quaro_binary.find_binary(setting, _PLUGIN_DIR)

    def keep_post_processor(self, out, post_processor):
        self._post_processors[out] = post_processor
        return post_processor

    def _ask_binary(self):
        found = self.binary()
        if found is None or found == self._asked:
            return
        options = parse_run_help(quaro_binary.ask(found, ["run", "--help"]))
        if any(o.name == "out" for o in options):
            self._options = options
            self._set_names = parse_sets(quaro_binary.ask(found, ["coefficients", "list"]))
            self._asked = found

    def loadAlgorithms(self):  # noqa: N802 (QGIS's name)
        # Asked again whenever the algorithms are refreshed (the setting changed).
        self._ask_binary()
        self.addAlgorithm(QuaroRunAlgorithm(self._options, self._set_names, self.binary, self.keep_post_processor))
        self.addAlgorithm(QuaroCalibrateAlgorithm(self._set_names, self.binary))

    def supportedOutputVectorLayerExtensions(self):  # noqa: N802 (QGIS's name)
        return output_extensions(self._options)

    def defaultVectorFileExtension(self, hasGeometry=True):  # noqa: N802,N803 (QGIS's names)
        return "shp"

    def supportsNonFileBasedOutput(self):  # noqa: N802 (QGIS's name)
        return False
