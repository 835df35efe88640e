#!/usr/bin/env python3
"""Draws the window icon, a 32x32 robot, into src/app/qt/robot.png, and the
same drawing four times as large (each pixel a 4x4 square) into
data/robotenv-128.png for desktops that want a larger icon.

'#' is black, 'o' light grey (192, 192, 192) and '.' transparent. The PNGs
are 16-colour palette images of which three entries are used.
"""
import os
import struct
import zlib

ROBOT = """
################################
################################
##............................##
##..........ooo..ooo..........##
##..........ooo..ooo..........##
##...........o....o...........##
##...........o....o...........##
##.........oooooooooo.........##
##.........oooooooooo.........##
##.........oooooooooo.........##
##.........oo##oo##oo.........##
##.........oo##oo##oo.........##
##.........oooooooooo.........##
##.........oooooooooo.........##
##.........oooooooooo.........##
##.........oooooooooo.........##
##.........oooooooooo.........##
##............oooo............##
##......oooooooooooooooo......##
##......oooooooooooooooo......##
##......oo...oooooo...oo......##
##......oo...oooooo...oo......##
##......oo...oooooo...oo......##
##.....oooo..oooooo..oooo.....##
##.....o..o..oooooo..o..o.....##
##.....o..o..oooooo..o..o.....##
##...........oo..oo...........##
##...........oo..oo...........##
##..........ooo..ooo..........##
##............................##
################################
################################
"""

PALETTE = {".": 0, "#": 1, "o": 2}
COLOURS = [(0, 0, 0), (0, 0, 0), (192, 192, 192)]
ALPHA = [0, 255, 255]


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def png(rows, scale):
    size = len(rows) * scale
    raw = b""
    for row in rows:
        indices = [PALETTE[c] for c in row for _ in range(scale)]
        packed = bytes((indices[i] << 4) | indices[i + 1] for i in range(0, size, 2))
        raw += (b"\0" + packed) * scale
    header = struct.pack(">IIBBBBB", size, size, 4, 3, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"PLTE", b"".join(bytes(c) for c in COLOURS))
            + chunk(b"tRNS", bytes(ALPHA))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    rows = ROBOT.split()
    assert len(rows) == 32 and all(len(r) == 32 for r in rows), "the robot must be 32x32"
    top = os.path.join(os.path.dirname(__file__), "..")
    for path, scale in ((("src", "shell", "qt", "robot.png"), 1),
                        (("data", "robotenv-128.png"), 4)):
        with open(os.path.join(top, *path), "wb") as f:
            f.write(png(rows, scale))


if __name__ == "__main__":
    main()
