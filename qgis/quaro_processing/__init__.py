"""QGIS plugin entry point: QGIS calls classFactory when the plugin is enabled."""


def classFactory(iface):  # noqa: N802 (QGIS's name)
    from .plugin import QuaroProcessingPlugin

    return QuaroProcessingPlugin(iface)
