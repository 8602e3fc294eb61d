"""The Processing parameters of quaro:run, one per option of `quaro run`.

Known options get the parameter type that fits them (a layer, a field of
it, a matrix of scenarios); any other option of the binary gets one made
from its help line, named after it in capitals, so that options added to
quaro later appear here as they land.
"""

from qgis.core import (
    QgsProcessing,
    QgsProcessingParameterBoolean,
    QgsProcessingParameterDefinition,
    QgsProcessingParameterEnum,
    QgsProcessingParameterFeatureSource,
    QgsProcessingParameterField,
    QgsProcessingParameterFile,
    QgsProcessingParameterFileDestination,
    QgsProcessingParameterMatrix,
    QgsProcessingParameterNumber,
    QgsProcessingParameterRasterLayer,
    QgsProcessingParameterString,
    QgsProcessingParameterVectorDestination,
)

OUTPUT = "OUTPUT"
SCENARIO_HEADERS = ["Layer", "Class"]

# The options of the run's set-up that a user of the dialog rarely touches.
_ADVANCED = {"install-dir", "threads", "quiet", "timings", "keep-temp", "layer-name", "join"}

_LABELS = {
    "analysis": "Analysis layer",
    "field": "Analysis unit field",
    "landcover": "Land-cover grid",
    "units": "Grid units (default: the unit of the grid's coordinate system)",
    "set": "Coefficient set",
    "coefficient": "Coefficient",
    "density": "Population-density layer (with Calculate)",
    "density-field": "Density field (with Calculate)",
    "high": "Density at and above which the high coefficient applies",
    "low": "Density at and below which the low coefficient applies",
    "scenario": "Development scenarios (layer, class name or value), applied in order",
    "where": "Filter of the analysis features (OGR SQL)",
    "join": "Join a table first (TABLE:KEY=FIELD)",
    "out": "Impervious surface",
    "layer-name": "Output layer name",
    "install-dir": "Installation folder",
    "yes": "Answer OK to the run's questions (a projection mismatch of a scenario)",
    "quiet": "Quiet: no progress, no notices",
    "threads": "Threads of the raster passes (default: one per CPU)",
    "timings": "Report the time of each step",
    "keep-temp": "Keep the run's intermediate data in the installation's temp folder",
    "class-table": "Per-class areas (CSV)",
    "impervious": "Impervious-surface grid to measure (optional)",
    "cells": "Cells count by: centre (watersheds, large units) or fraction (parcels, small units)",
}


def parameter_name(option_name):
    """--out is the algorithm's OUTPUT; every other option in capitals."""
    return OUTPUT if option_name == "out" else option_name.upper().replace("-", "_")


def _label(option):
    if option.name in _LABELS:
        return _LABELS[option.name]
    text = option.description.split(" (")[0].split("; ")[0]
    return text or option.name


def _enum(name, label, option, choices):
    return QgsProcessingParameterEnum(
        name, label, options=choices, allowMultiple=False, defaultValue=None,
        optional=not option.required, usesStaticStrings=True)


def _known(option, name, label, set_names):
    polygon = [QgsProcessing.TypeVectorPolygon]
    optional = not option.required
    makers = {
        "analysis": lambda: QgsProcessingParameterFeatureSource(name, label, polygon, optional=optional),
        "field": lambda: QgsProcessingParameterField(name, label, parentLayerParameterName="ANALYSIS",
                                                     optional=optional),
        "landcover": lambda: QgsProcessingParameterRasterLayer(name, label, optional=optional),
        "impervious": lambda: QgsProcessingParameterRasterLayer(name, label, optional=True),
        "density": lambda: QgsProcessingParameterFeatureSource(name, label, polygon, optional=optional),
        "density-field": lambda: QgsProcessingParameterField(
            name, label, parentLayerParameterName="DENSITY", type=QgsProcessingParameterField.Numeric,
            optional=optional),
        "high": lambda: QgsProcessingParameterNumber(name, label, QgsProcessingParameterNumber.Double,
                                                     optional=optional),
        "low": lambda: QgsProcessingParameterNumber(name, label, QgsProcessingParameterNumber.Double,
                                                    optional=optional),
        "scenario": lambda: QgsProcessingParameterMatrix(
            name, label, numberRows=0, hasFixedNumberRows=False, headers=SCENARIO_HEADERS, optional=True),
        "out": lambda: QgsProcessingParameterVectorDestination(name, label, QgsProcessing.TypeVectorPolygon),
        "install-dir": lambda: QgsProcessingParameterFile(
            name, label, behavior=QgsProcessingParameterFile.Folder, optional=optional),
        "class-table": lambda: QgsProcessingParameterFileDestination(
            name, label, fileFilter="CSV files (*.csv)", optional=True, createByDefault=False),
    }
    if option.name == "set" and set_names:
        return _enum(name, label, option, set_names)
    maker = makers.get(option.name)
    return maker() if maker else None


def _from_help(option, name, label):
    optional = not option.required
    if not option.takes_value:
        return QgsProcessingParameterBoolean(name, label, defaultValue=False, optional=True)
    if option.choices:
        return _enum(name, label, option, option.choices)
    if option.value_type in ("INT", "UINT", "N"):
        parameter = QgsProcessingParameterNumber(name, label, QgsProcessingParameterNumber.Integer,
                                                 optional=optional)
    elif option.value_type in ("FLOAT", "NUMBER", "DOUBLE"):
        parameter = QgsProcessingParameterNumber(name, label, QgsProcessingParameterNumber.Double,
                                                 optional=optional)
    else:
        return QgsProcessingParameterString(name, label, optional=optional)
    if option.minimum is not None:
        parameter.setMinimum(option.minimum)
    if option.maximum is not None:
        parameter.setMaximum(option.maximum)
    return parameter


def make_parameter(option, set_names):
    """The parameter of one option of `quaro run`."""
    name = parameter_name(option.name)
    label = _label(option)
    parameter = _known(option, name, label, set_names) or _from_help(option, name, label)
    parameter.setHelp(option.description)
    if option.name in _ADVANCED:
        parameter.setFlags(parameter.flags() | QgsProcessingParameterDefinition.FlagAdvanced)
    return parameter
