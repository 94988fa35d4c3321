#!/usr/bin/env python3
"""Writes resources/favicon.ico: the program's window icon, drawn here pixel by
pixel (a dark overview with bright carrier lines and a marker), as 16x16 and
32x32 images of 32-bit BMP entries."""
import struct
import sys
from pathlib import Path


def pixel(x, y, size):
    """RGBA of one pixel; (0, 0) is the top-left corner."""
    u, v = x / size, y / size
    if x in (0, size - 1) or y in (0, size - 1):
        return (20, 60, 60, 255)
    red, green, blue = 30, 40, 70
    # Carrier columns of different strength.
    for column, strength in ((0.22, 1.0), (0.41, 0.6), (0.63, 0.85), (0.8, 0.45)):
        if abs(u - column) < 0.5 / size + 0.01:
            level = strength * (0.75 + 0.25 * ((y * 7) % 5) / 4)
            red, green, blue = int(255 * level), int(220 * level), int(60 * level)
    # The play marker: a white ring.
    distance = ((u - 0.63) ** 2 + (v - 0.35) ** 2) ** 0.5
    if abs(distance - 0.12) < 0.035:
        red, green, blue = 255, 255, 255
    return (red, green, blue, 255)


def bmp_entry(size):
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = bytearray()
    for y in reversed(range(size)):  # bottom row first
        for x in range(size):
            r, g, b, a = pixel(x, y, size)
            rows += bytes((b, g, r, a))
    mask_row = ((size + 31) // 32) * 4
    return header + bytes(rows) + bytes(mask_row * size)


def main():
    target = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "resources" / "favicon.ico"
    sizes = (16, 32)
    entries = [bmp_entry(s) for s in sizes]
    out = bytearray(struct.pack("<HHH", 0, 1, len(sizes)))
    offset = 6 + 16 * len(sizes)
    for s, data in zip(sizes, entries):
        out += struct.pack("<BBBBHHII", s, s, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for data in entries:
        out += data
    target.write_bytes(bytes(out))


if __name__ == "__main__":
    main()
