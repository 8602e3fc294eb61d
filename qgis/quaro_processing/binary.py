"""Finds the quaro program and asks it what it offers.

The provider holds no analysis of its own: it runs the installed binary.
"""

import os
import shutil
import subprocess

BINARY_SETTING = "QUARO_BINARY"
# The plugin installs to PREFIX/share/qgis/python/plugins/quaro_processing,
# five folders below PREFIX/bin/quaro.
_PREFIX_BINARY = os.path.join("..", "..", "..", "..", "..", "bin", "quaro")
_ASK_TIMEOUT = 30


def find_binary(setting_value, plugin_dir):
    """The quaro to run: the provider's setting, else the one installed with
    the plugin, else the one on PATH; None when there is none."""
    if setting_value:
        return setting_value if os.access(setting_value, os.X_OK) else None
    beside = os.path.normpath(os.path.join(plugin_dir, _PREFIX_BINARY))
    if os.access(beside, os.X_OK):
        return beside
    return shutil.which("quaro")


def ask(binary, arguments):
    """Standard output of `binary arguments`; empty when it fails."""
    try:
        done = subprocess.run(
            [binary] + arguments,
            stdin=subprocess.DEVNULL,
            stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL,
            timeout=_ASK_TIMEOUT,
            check=False,
        )
    except (OSError, subprocess.SubprocessError):
        return ""
    return done.stdout.decode("utf-8", "replace") if done.returncode == 0 else ""
