"""Reads quaro's progress marks out of its standard error.

quaro writes GDAL-style marks, "0...10...20...", each dot 2.5 %, each
number its percentage, and " - done." after the last; a message breaks
the line of marks and the marks go on on the next line ("NODATA Cells!"
then ".100 - done."). Everything that is not marks comes back as a line
of text.
"""

_DONE_TAIL = " - done."
_STEP = 2.5

_MARKS, _TAIL, _TEXT = range(3)


class ProgressMarks:
    def __init__(self):
        self.percent = 0.0
        self._last_number = 0.0
        self._dots = 0
        self._line = ""
        self._state = _MARKS
        self._digits = ""  # a number still being read
        self._tail_start = 0

    def feed(self, chunk):
        """Reads a piece of the stream; returns the lines of text it completed."""
        lines = []
        for char in chunk:
            if char in "\r\n":
                line = self._end_line()
                if line:
                    lines.append(line)
            else:
                self._read(char)
        return lines

    def finish(self):
        """The last line of text, when the stream ended without a line break."""
        return self._end_line()

    def _read(self, char):
        self._line += char
        if self._state == _MARKS:
            if char == ".":
                self._take_number()
                self._dots += 1
                self._advance(self._last_number + self._dots * _STEP)
            elif char.isdigit():
                self._digits += char
            elif char == " " and len(self._line) > 1:
                self._state, self._tail_start = _TAIL, len(self._line) - 1
            else:
                self._state = _TEXT
        elif self._state == _TAIL:
            tail = self._line[self._tail_start:]
            if not _DONE_TAIL.startswith(tail):
                self._state = _TEXT
            elif tail == _DONE_TAIL:
                self._take_number()

    def _take_number(self):
        if not self._digits:
            return
        value = float(self._digits)
        self._digits = ""
        # The numbers among the marks are tens that never go back.
        if value % 10 == 0 and self._last_number <= value <= 100:
            self._last_number, self._dots = value, 0
            self._advance(value)

    def _advance(self, percent):
        self.percent = max(self.percent, min(percent, 100.0))

    def _end_line(self):
        if self._state == _MARKS:
            self._take_number()
            text = ""
        elif self._state == _TAIL and self._line[self._tail_start:] == _DONE_TAIL:
            text = ""
        else:
            text = self._line
        self._line, self._digits, self._state = "", "", _MARKS
        return text
