"""quaro:calibrate, "Calibrate a coefficient set": `quaro coefficients calibrate` as a Processing algorithm.

The new set goes into the store as the command puts it there; the table
the command prints is written to OUTPUT_TABLE, as HTML when the file ends
in .html or .htm, else as the printed text.
"""

import html
import os

from qgis.core import (
    QgsProcessing,
    QgsProcessingAlgorithm,
    QgsProcessingException,
    QgsProcessingParameterDefinition,
    QgsProcessingParameterEnum,
    QgsProcessingParameterFeatureSource,
    QgsProcessingParameterField,
    QgsProcessingParameterFile,
    QgsProcessingParameterFileDestination,
    QgsProcessingParameterNumber,
    QgsProcessingParameterRasterLayer,
    QgsProcessingParameterString,
)

from .child_run import run_quaro
from .command_line import readable_vector_source, raster_file

OUTPUT_TABLE = "OUTPUT_TABLE"
_HEADER = ["Value", "ClassName", "Cells", "Mean", "P25", "P75", "Taken from"]


def table_rows(lines):
    """The printed table's cells: the columns stand where the header puts
    them (the class name takes the width of the longest name)."""
    lines = [line for line in lines if line.strip()]
    if not lines or "ClassName" not in lines[0]:
        return []
    header = lines[0]
    name_start = header.index("ClassName")
    cells_end = header.index("Cells") + len("Cells")
    name_end = cells_end - 12 - 2  # Cells is right-aligned in 12, two blanks before it
    taken_start = header.index("Taken from")
    bounds = [(0, name_start - 2), (name_start, name_end), (name_end + 2, cells_end),
              (cells_end + 2, cells_end + 8), (cells_end + 10, cells_end + 16), (cells_end + 18, cells_end + 24),
              (taken_start, None)]
    return [[line[start:end].strip() for start, end in bounds] for line in lines]


def write_table(path, lines):
    if os.path.splitext(path)[1].lower() in (".html", ".htm"):
        rows = table_rows(lines)
        body = "".join(
            "<tr>" + "".join("<{0}>{1}</{0}>".format("th" if i == 0 else "td", html.escape(cell)) for cell in row)
            + "</tr>\n" for i, row in enumerate(rows))
        text = ("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Calibrated coefficient set</title>"
                "</head>\n<body><table>\n" + body + "</table></body></html>\n")
    else:
        text = "\n".join(lines) + "\n"
    with open(path, "w", encoding="utf-8") as out:
        out.write(text)


class QuaroCalibrateAlgorithm(QgsProcessingAlgorithm):
    def __init__(self, set_names, binary_finder):
        super().__init__()
        self._set_names = set_names
        self._binary_finder = binary_finder

    def createInstance(self):  # noqa: N802 (QGIS's name)
        return QuaroCalibrateAlgorithm(self._set_names, self._binary_finder)

    def name(self):
        return "calibrate"

    def displayName(self):  # noqa: N802 (QGIS's name)
        return "Calibrate a coefficient set"

    def shortHelpString(self):  # noqa: N802 (QGIS's name)
        return ("A new coefficient set measured from a land-cover grid and an impervious-surface grid (whole "
                "percentages 0-100) of the same lattice: each class's Medium is the mean of its cells, Low the "
                "25th and High the 75th percentile. Classes with too few cells take their row from the set "
                "given as FROM, or are left out. The set is added to the coefficient store; the table of "
                "figures is written to OUTPUT_TABLE.")

    def initAlgorithm(self, config=None):  # noqa: N802 (QGIS's name)
        self.addParameter(QgsProcessingParameterRasterLayer("LANDCOVER", "Land-cover grid"))
        self.addParameter(QgsProcessingParameterRasterLayer("IMPERVIOUS", "Impervious-surface grid (0-100 %)"))
        self.addParameter(QgsProcessingParameterString("NAME", "Name of the new set"))
        self.addParameter(QgsProcessingParameterFeatureSource(
            "WITHIN", "Count only cells whose centres lie in these units", [QgsProcessing.TypeVectorPolygon],
            optional=True))
        self.addParameter(QgsProcessingParameterField(
            "FIELD", "Key field of the units", parentLayerParameterName="WITHIN", optional=True))
        self.addParameter(QgsProcessingParameterNumber(
            "MIN_CELLS", "Fewest cells a class needs to be measured", QgsProcessingParameterNumber.Integer,
            defaultValue=100, minValue=1))
        if self._set_names:
            self.addParameter(QgsProcessingParameterEnum(
                "FROM", "Set whose rows fill classes with too few cells", self._set_names, optional=True,
                usesStaticStrings=True))
        else:
            self.addParameter(QgsProcessingParameterString(
                "FROM", "Set whose rows fill classes with too few cells", optional=True))
        store = QgsProcessingParameterFile("STORE", "Coefficient store (default: the installation's)",
                                           extension="xml", optional=True)
        store.setFlags(store.flags() | QgsProcessingParameterDefinition.FlagAdvanced)
        self.addParameter(store)
        self.addParameter(QgsProcessingParameterFileDestination(
            OUTPUT_TABLE, "Calibration table", "HTML files (*.html);;Text files (*.txt)"))

    def processAlgorithm(self, parameters, context, feedback):  # noqa: N802 (QGIS's name)
        binary = self._binary_finder()
        if binary is None:
            raise QgsProcessingException(
                "The quaro program was not found: put it on PATH, or set its path as QUARO_BINARY in "
                "Settings > Options > Processing > Providers > QUARO")
        arguments = [binary, "coefficients"]
        store = self.parameterAsFile(parameters, "STORE", context)
        if store:
            arguments += ["--store", store]
        arguments += ["calibrate",
                      "--landcover", raster_file(self, parameters, "LANDCOVER", context),
                      "--impervious", raster_file(self, parameters, "IMPERVIOUS", context),
                      "--name", self.parameterAsString(parameters, "NAME", context),
                      "--min-cells", str(self.parameterAsInt(parameters, "MIN_CELLS", context))]
        if parameters.get("WITHIN") not in (None, ""):
            fields = self.parameterAsFields(parameters, "FIELD", context)
            if not fields:
                raise QgsProcessingException("WITHIN needs FIELD, the units' key field")
            arguments += ["--within", readable_vector_source(self, parameters, "WITHIN", context, feedback),
                          "--field", fields[0]]
        from_set = (self.parameterAsEnumString(parameters, "FROM", context) if self._set_names
                    else self.parameterAsString(parameters, "FROM", context))
        if from_set:
            arguments += ["--from", from_set]
        lines = run_quaro(arguments, feedback, command="quaro")
        out = self.parameterAsFileOutput(parameters, OUTPUT_TABLE, context)
        write_table(out, lines)
        return {OUTPUT_TABLE: out}
