#!/usr/bin/env python3
"""Writes the hand-made seed files of the fuzz corpora.

Each seed is a small file that takes the reader down one path: every header
layout, pixel format and compression it knows, and the pixel-offset, colour
count and short-file cases. Run from anywhere; the files go to
corpus/bmp_decode next to this script. Regression files found by fuzzing live
in the same folder under names starting with "crash-"; this script leaves them.

The whole road's seeds (corpus/cut_road) are the 8-bit seeds followed by the
8 bytes that choose a frame and the output choices: x and y as signed 16-bit
values, width - 1 and height - 1, the choice mode and the --first index.
"""

import pathlib
import struct

HERE = pathlib.Path(__file__).resolve().parent
OUT = HERE / "corpus" / "bmp_decode"
ROAD = HERE / "corpus" / "cut_road"


def header(size, width, height, bits, compression=0, size_image=0, clr_used=0, planes=1):
    if size == 12:
        return struct.pack("<IHHHH", 12, width & 0xFFFF, height & 0xFFFF, planes, bits)
    full = struct.pack("<IiiHHIIiiII", size, width, height, planes, bits, compression, size_image,
                       0, 0, clr_used, 0)
    return (full + bytes(max(0, size - 40)))[:size]


def bmp(info, rest=b"", off_bits=None):
    body = info + rest
    if off_bits is None:
        off_bits = 14 + len(body)
    return b"BM" + struct.pack("<IHHI", 14 + len(body), 0, 0, off_bits) + body


def quads(n):
    return b"".join(bytes((i * 3 % 256, i * 5 % 256, i * 7 % 256, 0)) for i in range(n))


def triples(n):
    return b"".join(bytes((i * 3 % 256, i * 5 % 256, i * 7 % 256)) for i in range(n))


def masks(r, g, b):
    return struct.pack("<III", r, g, b)


SEEDS = {
    "empty": b"",
    "short-file": b"BM\x00\x00\x00",
    "not-bm": b"XY" + bytes(60),
    "pal8-4colors": bmp(header(40, 3, 2, 8, clr_used=4), quads(4) + bytes([0, 1, 2, 0, 3, 2, 1, 0])),
    "pal8-topdown": bmp(header(40, 3, -2, 8, clr_used=4), quads(4) + bytes([0, 1, 2, 0, 3, 2, 1, 0])),
    "pal8-short-pixels": bmp(header(40, 5, 4, 8, clr_used=2), quads(2) + bytes([1, 0, 1])),
    "pal8-sizeimage": bmp(header(40, 3, 2, 8, size_image=5, clr_used=2), quads(2) + bytes(8)),
    "pal8-gap": bmp(header(40, 2, 1, 8, clr_used=2), quads(2) + b"\xee\xee" + bytes([1, 0, 0, 0]),
                    off_bits=14 + 40 + 8 + 2),
    "pal8-offbits-cuts-table": bmp(header(40, 2, 1, 8, clr_used=300), quads(3) + bytes([2, 1, 0, 0]),
                                   off_bits=14 + 40 + 12),
    "pal8-core-cut": bmp(header(12, 2, 2, 8), triples(3) + bytes([1, 2, 0, 0, 2, 1, 0, 0])),
    "pal8-os2v2-16": bmp(header(16, 2, 1, 8), quads(4) + bytes([3, 1, 0, 0]), off_bits=14 + 16 + 16),
    "pal8-v4": bmp(header(108, 2, 1, 8, clr_used=2), quads(2) + bytes([1, 0, 0, 0])),
    "pal8-v5": bmp(header(124, 2, 1, 8, clr_used=2), quads(2) + bytes([1, 0, 0, 0])),
    "pal8-rle8": bmp(header(40, 2, 2, 8, compression=1, clr_used=2), quads(2) + bytes([2, 1, 0, 0, 2, 0, 0, 1])),
    "pal4": bmp(header(40, 3, 2, 4, clr_used=3), quads(3) + bytes([0x12, 0x00, 0, 0, 0x21, 0x10, 0, 0])),
    "pal4-rle4": bmp(header(40, 4, 1, 4, compression=2, clr_used=2), quads(2) + bytes([4, 0x10, 0, 1])),
    "pal1": bmp(header(40, 9, 2, 1), quads(2) + bytes([0xAA, 0x80, 0, 0, 0x55, 0, 0, 0])),
    "rgb16": bmp(header(40, 2, 1, 16), bytes([0x1F, 0, 0xE0, 0x03])),
    "rgb16-565": bmp(header(40, 2, 1, 16, compression=3), masks(0xF800, 0x07E0, 0x1F) + bytes([0x1F, 0, 0xE0, 7])),
    "rgb16-565-h56": bmp(header(56, 2, 1, 16, compression=3)[:40] + masks(0xF800, 0x07E0, 0x1F) + bytes(4)
                         + bytes([0x1F, 0, 0xE0, 7])),
    "rgb24": bmp(header(40, 1, 2, 24), bytes([1, 2, 3, 0, 4, 5, 6, 0])),
    "rgb32": bmp(header(40, 1, 1, 32), bytes([1, 2, 3, 4])),
    "rgb32-bitfields": bmp(header(40, 1, 1, 32, compression=3), masks(0xFF0000, 0xFF00, 0xFF) + bytes([1, 2, 3, 4])),
    "rgb24-jpeg": bmp(header(40, 1, 1, 24, compression=4), b"\xff\xd8\xff"),
    "bad-planes": bmp(header(40, 1, 1, 8, clr_used=1, planes=2), quads(1) + bytes(4)),
    "bad-header-size": bmp(struct.pack("<I", 13) + bytes(20)),
}


def tail(x, y, width, height, mode=0, first=0):
    return struct.pack("<hhBBBB", x, y, width - 1, height - 1, mode, first)


# A 6 x 5 picture with a white entry and a repeated colour.
def sheet():
    table = quads(8)[:4 * 6] + bytes((255, 255, 255, 0)) + quads(1)
    pixels = b"".join(bytes((x * 3 + y) % 8 for x in range(6)) + bytes(2) for y in range(5))
    return bmp(header(40, 6, 5, 8, clr_used=8), table + pixels)


ROAD_SEEDS = {
    "inside": (SEEDS["pal8-4colors"], tail(0, 0, 3, 2)),
    "past-the-edges": (SEEDS["pal8-topdown"], tail(-2, -1, 6, 5)),
    "outside": (SEEDS["pal8-core-cut"], tail(40, 40, 3, 3)),
    "keep-palette": (sheet(), tail(1, 1, 4, 3, mode=1)),
    "depth-1": (sheet(), tail(0, 0, 1, 2, mode=2)),
    "depth-4": (sheet(), tail(-1, 0, 5, 5, mode=3)),
    "first": (sheet(), tail(2, 2, 9, 9, mode=5, first=6)),
    "first-depth": (sheet(), tail(0, 0, 2, 2, mode=6, first=7)),
}


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    for name, data in SEEDS.items():
        (OUT / f"seed-{name}.bmp").write_bytes(data)
    ROAD.mkdir(parents=True, exist_ok=True)
    for name, (picture, frame) in ROAD_SEEDS.items():
        (ROAD / f"seed-{name}").write_bytes(picture + frame)


if __name__ == "__main__":
    main()
