#!/usr/bin/python3
"""Writes what every palette file of PngSuite must load as, decoded by Pillow
(Debian's python3-pil) rather than by the reader under test.

One line per file: name, width, height, CRC-32 of the pixel indices (one
byte each, rows top first), the number of PLTE entries, CRC-32 of the palette
as 256 red-green-blue triples completed with black, and the alpha of entries
0 to N - 1 in hex up to the last one below 255 ("-" when every entry is
opaque).

    /usr/bin/python3 tests/png/pngsuite_expected.py > tests/png/pngsuite_expected.txt
"""
import pathlib
import zlib

from PIL import Image

SUITE = pathlib.Path(__file__).resolve().parent.parent / "data" / "pngsuite"


def alpha_of(image, entries):
    alpha = [255] * entries
    transparency = image.info.get("transparency")
    if isinstance(transparency, int):
        # Pillow gives a tRNS of one transparent entry among opaque ones as its index.
        alpha[transparency] = 0
    elif transparency is not None:
        alpha[: len(transparency)] = transparency
    while alpha and alpha[-1] == 255:
        alpha.pop()
    return bytes(alpha).hex() or "-"


def main():
    print("# name width height indices-crc32 entries palette-crc32 alpha")
    count = 0
    for path in sorted(SUITE.glob("*.png")):
        if path.name.startswith("x"):  # damaged on purpose
            continue
        with Image.open(path) as image:
            if image.mode != "P":
                continue
            image.load()
            plte = image.palette.palette
            entries = len(plte) // 3
            palette = plte + bytes(3 * 256 - len(plte))
            indices = image.tobytes()
            assert len(indices) == image.width * image.height
            print(path.stem, image.width, image.height, "%08x" % zlib.crc32(indices), entries,
                  "%08x" % zlib.crc32(palette), alpha_of(image, entries))
            count += 1
    assert count == 63, count


if __name__ == "__main__":
    main()
