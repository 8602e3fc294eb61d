"""The plugin object: it only registers the Processing provider.

qgis_process calls initProcessing alone; the desktop calls initGui too.
"""

from qgis.core import QgsApplication

from .provider import QuaroProvider


class QuaroProcessingPlugin:
    def __init__(self, iface):
        self.iface = iface
        self.provider = None

    def initProcessing(self):  # noqa: N802 (QGIS's name)
        if self.provider is None:
            self.provider = QuaroProvider()
            QgsApplication.processingRegistry().addProvider(self.provider)

    def initGui(self):  # noqa: N802 (QGIS's name)
        self.initProcessing()

    def unload(self):
        if self.provider is not None:
            QgsApplication.processingRegistry().removeProvider(self.provider)
            self.provider = None
