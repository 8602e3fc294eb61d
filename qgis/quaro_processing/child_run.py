"""Runs quaro as a child process under Processing's feedback.

Its progress marks move the progress bar, its messages go to the log, and
cancelling terminates it: quaro stops cleanly on SIGTERM (exit 143) and
leaves an earlier output as it was.
"""

import codecs
import os
import selectors
import signal
import subprocess
import time

from qgis.core import QgsProcessingException

from .progress_marks import ProgressMarks

_POLL_SECONDS = 0.1
_TERMINATE_GRACE_SECONDS = 10
_STOPPED_BY_SIGNAL = {130, 143, -signal.SIGTERM, -signal.SIGINT}
# The hint CLI11 puts after a parse error: the message is the line before.
_PARSE_ERROR_HINT = "Run with --help for more information."


class _Streams:
    """Reads the child's two pipes as they come, without blocking."""

    def __init__(self, process):
        self._selector = selectors.DefaultSelector()
        self._decoders = {}
        for name, pipe in (("stdout", process.stdout), ("stderr", process.stderr)):
            self._selector.register(pipe, selectors.EVENT_READ, name)
            self._decoders[name] = codecs.getincrementaldecoder("utf-8")("replace")

    def open(self):
        return bool(self._selector.get_map())

    def read(self, timeout):
        """(stream name, text) pieces read within timeout."""
        pieces = []
        for key, _ in self._selector.select(timeout):
            data = os.read(key.fileobj.fileno(), 65536)
            if not data:
                self._selector.unregister(key.fileobj)
                pieces.append((key.data, self._decoders[key.data].decode(b"", final=True)))
            else:
                pieces.append((key.data, self._decoders[key.data].decode(data)))
        return pieces


def _failure(command, status, errors, last_line):
    """The error of a failed run: quaro's error lines, else the last thing
    it said (a message box's text, a parse error), else its exit status."""
    if errors:
        return "\n".join(errors)
    stopped = "{} stopped (exit status {})".format(command, status)
    return stopped + ": " + last_line if last_line else stopped


def run_quaro(arguments, feedback, command="quaro run"):
    """Runs the command; returns its standard output's lines. Raises
    QgsProcessingException with quaro's own message (its error lines start
    with command's prefix, others are the engine's message boxes or parse
    errors) when it fails or is cancelled."""
    error_prefix = command + ":"
    feedback.pushCommandInfo(subprocess.list2cmdline(arguments))
    process = subprocess.Popen(arguments, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE)
    marks = ProgressMarks()
    output, errors = "", []
    last_said = ""  # the last other line of standard error, but CLI11's hint
    terminated_at = None

    def take(line):
        nonlocal last_said
        if line.startswith(error_prefix) and not line.startswith(error_prefix + " notice:"):
            errors.append(line)
            return
        feedback.pushInfo(line)
        if line.strip() and line.strip() != _PARSE_ERROR_HINT:
            last_said = line.strip()

    with process:
        streams = _Streams(process)
        while streams.open():
            for name, text in streams.read(_POLL_SECONDS):
                if name == "stdout":
                    output += text
                    continue
                for line in marks.feed(text):
                    take(line)
                feedback.setProgress(marks.percent)
            if feedback.isCanceled() and terminated_at is None:
                process.terminate()
                terminated_at = time.monotonic()
            elif terminated_at is not None and time.monotonic() - terminated_at > _TERMINATE_GRACE_SECONDS:
                process.kill()
                if process.poll() is not None:
                    break  # whatever still holds the pipes is not quaro
        last = marks.finish()
        if last:
            take(last)
        status = process.wait()
    for line in output.splitlines():
        feedback.pushInfo(line)
    if terminated_at is not None or status in _STOPPED_BY_SIGNAL:
        raise QgsProcessingException("\n".join(errors) or command + " was cancelled")
    if status != 0:
        raise QgsProcessingException(_failure(command, status, errors, last_said))
    return output.splitlines()
