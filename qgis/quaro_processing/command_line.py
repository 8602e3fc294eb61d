"""The command line of `quaro run` from the values of the algorithm's parameters.

Layers are handed over as files: a layer from the project is passed as its
source file, and one that lives in memory or is filtered (a subset or a
selection) is first written to a temporary file by QGIS.
"""

import os

from qgis.core import QgsProcessingException, QgsProcessingUtils, QgsVectorLayer

from .parameters import SCENARIO_HEADERS, parameter_name

# The vector formats GDAL reads that a layer may stay in without a copy.
_READABLE = ["shp", "gpkg", "geojson", "json", "fgb", "gml", "kml", "sqlite", "tab", "mif", "gdb"]
_PREFERRED = "gpkg"
# Options whose values are layers, a field of one, or need a conversion.
_LAYER_OPTIONS = {"analysis", "density"}
_FIELD_OPTIONS = {"field", "density-field"}
_NUMBER_OPTIONS = {"high", "low", "threads"}


def _file_and_layer(path, layer_name):
    return path + ":" + layer_name if layer_name else path


def _number_text(value):
    return "%d" % value if float(value).is_integer() else "%.15g" % value


def readable_vector_source(algorithm, parameters, name, context, feedback):
    """The layer as FILE[:LAYER] that quaro reads, written to a file first when it has to be."""
    path, layer = algorithm.parameterAsCompatibleSourceLayerPathAndLayerName(
        parameters, name, context, _READABLE, _PREFERRED, feedback)
    if not path:
        raise QgsProcessingException("{}: the layer can't be read".format(name))
    return _file_and_layer(path, layer)


def raster_file(algorithm, parameters, name, context):
    """The grid's file; a grid that is not a GDAL file is refused."""
    layer = algorithm.parameterAsRasterLayer(parameters, name, context)
    if layer is None:
        raise QgsProcessingException("{}: the grid can't be read".format(name))
    if layer.providerType() != "gdal" or not os.path.exists(layer.source()):
        raise QgsProcessingException(
            "{}: {} is not a raster file; save it as a GeoTIFF first".format(name, layer.name()))
    return layer.source()


class CommandLine:
    def __init__(self, algorithm, parameters, context, feedback):
        self._algorithm = algorithm
        self._parameters = parameters
        self._context = context
        self._feedback = feedback

    def _given(self, name):
        value = self._parameters.get(name)
        return value is not None and value != ""

    def _layer_source(self, name):
        return readable_vector_source(self._algorithm, self._parameters, name, self._context, self._feedback)

    def _scenario_layer(self, text):
        layer = QgsProcessingUtils.mapLayerFromString(text, self._context)
        if not isinstance(layer, QgsVectorLayer):
            return text  # a file, maybe FILE:LAYER, that quaro opens itself
        path, layer_name = QgsProcessingUtils.convertToCompatibleFormatAndLayerName(
            layer, False, layer.name(), _READABLE, _PREFERRED, self._context, self._feedback)
        return _file_and_layer(path, layer_name)

    def _scenarios(self, name):
        cells = [str(c).strip() if c is not None else "" for c in
                 self._algorithm.parameterAsMatrix(self._parameters, name, self._context)]
        width = len(SCENARIO_HEADERS)
        if len(cells) % width:
            raise QgsProcessingException("SCENARIO takes pairs of layer and class")
        arguments = []
        for row in range(0, len(cells), width):
            layer, class_name = cells[row:row + width]
            if not layer and not class_name:
                continue
            if not layer or not class_name:
                raise QgsProcessingException(
                    "SCENARIO row {}: needs both a layer and a class".format(row // width + 1))
            arguments += ["--scenario", self._scenario_layer(layer) + "=" + class_name]
        return arguments

    def _grid(self, name):
        return raster_file(self._algorithm, self._parameters, name, self._context)

    def output_destination(self, extensions):
        """(destination, path): OUTPUT as Processing keeps it, under which it
        loads the result, and the file that quaro writes."""
        destination = self._algorithm.parameterAsOutputLayer(self._parameters, "OUTPUT", self._context)
        path = destination.split("|")[0]
        extension = os.path.splitext(path)[1].lower().lstrip(".")
        if extension not in extensions:
            raise QgsProcessingException("OUTPUT must be a {} file, not {}".format(
                " or ".join("." + e for e in extensions), path))
        return destination, path

    def _value(self, option, name):
        """The option's arguments, or none when it is not given."""
        a = self._algorithm
        flag = "--" + option.name
        if option.name == "out":
            return []  # added by the caller, who also loads the result
        if not option.takes_value:
            return [flag] if a.parameterAsBoolean(self._parameters, name, self._context) else []
        if option.name == "scenario":
            return self._scenarios(name) if self._given(name) else []
        if not self._given(name):
            return []
        if option.name in _LAYER_OPTIONS:
            value = self._layer_source(name)
        elif option.name in ("landcover", "impervious"):
            value = self._grid(name)
        elif option.name in _FIELD_OPTIONS:
            fields = a.parameterAsFields(self._parameters, name, self._context)
            value = fields[0] if fields else ""
        elif option.name in _NUMBER_OPTIONS or option.value_type in ("INT", "FLOAT"):
            value = _number_text(a.parameterAsDouble(self._parameters, name, self._context))
        elif option.name == "class-table":
            value = a.parameterAsFileOutput(self._parameters, name, self._context)
        elif option.choices or option.name == "set":
            value = a.parameterAsEnumString(self._parameters, name, self._context) \
                if a.parameterDefinition(name).type() == "enum" \
                else a.parameterAsString(self._parameters, name, self._context)
        else:
            value = a.parameterAsString(self._parameters, name, self._context)
        return [flag, value] if value else []

    def arguments(self, options):
        """The arguments after `quaro run`, in the help's order, without --out."""
        arguments = []
        for option in options:
            arguments += self._value(option, parameter_name(option.name))
        return arguments
