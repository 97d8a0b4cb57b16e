#!/usr/bin/env python3
"""Writes Sight.cur, the drag cursor of the Send and Retrieve handles: a 32 x 32 Windows cursor (32-bit colour with
an AND mask), a dark red sight with a white rim, hotspot in the centre. Run once; the output is kept in the tree."""
import math
import struct
import sys

SIZE = 32
HOT = 16
RED = (176, 0, 0, 255)
WHITE = (255, 255, 255, 255)


def core_pixels():
    core = set()
    for y in range(SIZE):
        for x in range(SIZE):
            r = math.hypot(x - HOT, y - HOT)
            if 8.5 <= r <= 9.6:                      # the ring
                core.add((x, y))
    for d in range(3, 15):                           # the cross hairs, open in the middle
        for x, y in ((HOT + d, HOT), (HOT - d, HOT), (HOT, HOT + d), (HOT, HOT - d)):
            core.add((x, y))
    core.add((HOT, HOT))                             # the aiming point
    return core


def pixels():
    core = core_pixels()
    image = {}
    for (x, y) in core:
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                p = (x + dx, y + dy)
                if 0 <= p[0] < SIZE and 0 <= p[1] < SIZE and p not in core:
                    image[p] = WHITE
    for p in core:
        image[p] = RED
    return image


def cursor_file():
    image = pixels()
    colour = bytearray()
    mask = bytearray()
    for y in reversed(range(SIZE)):                  # bitmaps are stored bottom-up
        bits = 0
        for x in range(SIZE):
            r, g, b, a = image.get((x, y), (0, 0, 0, 0))
            colour += bytes((b, g, r, a))
            if a == 0:
                bits |= 1 << (SIZE - 1 - x)
        mask += struct.pack(">I", bits)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, 2 * SIZE, 1, 32, 0, len(colour) + len(mask), 0, 0, 0, 0)
    body = header + colour + mask
    directory = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, HOT, HOT, len(body), 6 + 16)
    return directory + entry + body


if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else "Sight.cur"
    with open(out, "wb") as f:
        f.write(cursor_file())
