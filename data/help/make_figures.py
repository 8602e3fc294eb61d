#!/usr/bin/env python3
"""Draws the figures of the help page (standard library only).

tabulation.png: a land-cover grid of 12 x 12 cells; the cells whose centres
fall inside the analysis unit (a circle here) are framed, as the tabulation
counts them.
"""
import struct
import zlib
from pathlib import Path


def write_png(path, width, height, pixel):
    rows = b"".join(
        b"\x00" + bytes(c for x in range(width) for c in pixel(x, y)) for y in range(height))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    Path(path).write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9))
                           + chunk(b"IEND", b""))


CLASS_COLOURS = {
    11: (70, 107, 159),   # open water
    21: (222, 197, 197),  # developed, open space
    22: (217, 146, 130),  # developed, low intensity
    23: (235, 0, 0),      # developed, medium intensity
    41: (104, 171, 95),   # deciduous forest
    81: (220, 217, 57),   # pasture
}


def land_cover(column, row):
    if column + row < 5:
        return 11
    if abs(column - 7) + abs(row - 6) < 2:
        return 23
    if abs(column - 7) + abs(row - 6) < 4:
        return 22
    if column > 9:
        return 41
    if row > 9:
        return 81
    return 21


def tabulation_figure(path):
    cells, size = 12, 20
    centre, radius = (6.4, 6.0), 4.6

    def inside(column, row):
        return (column + 0.5 - centre[0]) ** 2 + (row + 0.5 - centre[1]) ** 2 <= radius ** 2

    def pixel(x, y):
        column, row = x // size, y // size
        colour = CLASS_COLOURS[land_cover(column, row)]
        u, v = x % size, y % size
        if u == 0 or v == 0:
            return (255, 255, 255)
        if inside(column, row) and (u in (1, 2, size - 1) or v in (1, 2, size - 1)):
            return (0, 0, 0)
        if not inside(column, row):
            return tuple((c + 2 * 255) // 3 for c in colour)
        return colour

    write_png(path, cells * size, cells * size, pixel)


if __name__ == "__main__":
    here = Path(__file__).resolve().parent
    tabulation_figure(here / "tabulation.png")
