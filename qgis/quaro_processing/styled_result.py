"""Gives the loaded result the style that the run wrote for it.

quaro writes a QGIS style (.qml) for its output; Processing loads
outputs without their own styles, so the style is applied once the layer
is in the project.
"""

import os

from qgis.core import QgsProcessingLayerPostProcessorInterface


class StyledResult(QgsProcessingLayerPostProcessorInterface):
    def __init__(self, style):
        super().__init__()
        self._style = style  # the .qml file the run wrote

    def postProcessLayer(self, layer, context, feedback):  # noqa: N802 (QGIS's name)
        style = self._style
        if os.path.exists(style):
            message, loaded = layer.loadNamedStyle(style)
        else:
            # A format that keeps its style inside (a GeoPackage's layer_styles).
            message, loaded = layer.loadDefaultStyle()
        if not loaded:
            feedback.reportError("The result's style was not applied: {}".format(message))
        layer.triggerRepaint()
