"""quaro:run, "Estimate impervious surface": `quaro run` as a Processing algorithm."""

from qgis.core import QgsProcessingAlgorithm, QgsProcessingException

from . import result_layer
from .child_run import run_quaro
from .command_line import CommandLine
from .parameters import OUTPUT, make_parameter, parameter_name
from .styled_result import StyledResult


class QuaroRunAlgorithm(QgsProcessingAlgorithm):
    def __init__(self, options, set_names, binary_finder, keep_post_processor):
        super().__init__()
        self._options = options
        self._set_names = set_names
        self._binary_finder = binary_finder
        # Processing runs a copy of the algorithm and deletes it before it
        # loads the results: the provider keeps the post-processor alive.
        self._keep_post_processor = keep_post_processor

    def createInstance(self):  # noqa: N802 (QGIS's name)
        return QuaroRunAlgorithm(self._options, self._set_names, self._binary_finder, self._keep_post_processor)

    def name(self):
        return "run"

    def displayName(self):  # noqa: N802 (QGIS's name)
        return "Estimate impervious surface"

    def shortHelpString(self):  # noqa: N802 (QGIS's name)
        return ("The impervious share of each analysis unit from a land-cover grid and a coefficient "
                "set, computed by the quaro program; optional development scenarios turn the land inside "
                "their polygons into a class, and Calculate takes each unit's coefficient from a "
                "population-density layer. The result is loaded with its three-class style.")

    def initAlgorithm(self, config=None):  # noqa: N802 (QGIS's name)
        for option in self._options:
            self.addParameter(make_parameter(option, self._set_names))

    def processAlgorithm(self, parameters, context, feedback):  # noqa: N802 (QGIS's name)
        binary = self._binary_finder()
        if binary is None:
            raise QgsProcessingException(
                "The quaro program was not found: put it on PATH, or set its path as QUARO_BINARY in "
                "Settings > Options > Processing > Providers > QUARO")
        command = CommandLine(self, parameters, context, feedback)
        extensions = self.provider().supportedOutputVectorLayerExtensions() if self.provider() else ["shp"]
        destination, out = command.output_destination(extensions)
        given_name = self.parameterAsString(parameters, parameter_name("layer-name"), context)
        name = result_layer.layer_name(out, given_name)
        uri = result_layer.layer_uri(out, name)
        run_quaro([binary, "run"] + command.arguments(self._options) + ["--out", out], feedback)

        if context.willLoadLayerOnCompletion(destination):
            # Loaded as the layer the run wrote, not as OUTPUT was given.
            loads = context.layersToLoadOnCompletion()
            details = loads.pop(destination)
            if given_name:
                details.name = given_name
            details.setPostProcessor(
                self._keep_post_processor(uri, StyledResult(result_layer.style_path(out, name))))
            loads[uri] = details
            context.setLayersToLoadOnCompletion(loads)
        results = {OUTPUT: uri}
        for option in self._options:
            if option.name == "class-table":
                name = parameter_name(option.name)
                results[name] = self.parameterAsFileOutput(parameters, name, context) or None
        return results
