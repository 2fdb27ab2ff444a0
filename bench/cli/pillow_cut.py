#!/usr/bin/python3
"""The jobs of palcut-cli's `cut` and `slice` done with Pillow, as a speed baseline.

Each cut-out: crop, find the used palette entries (the first entry of each
colour, as palcut counts them), remap the pixels to a compact palette of those
entries in ascending order, save as BMP, or as palette PNG when OUT ends in
.png. Pillow writes palettised BMP files at 8 bits per pixel only, which is
also what palcut-cli writes for the benchmark's sheets (every cut-out there has
more than 16 colours). Its PNG files, like palcut-cli's, take the smallest
depth that holds the palette, and compress at zlib's default level or at LEVEL.

    pillow_cut.py cut IN X Y W H OUT [LEVEL]
    pillow_cut.py slice IN TILE_W TILE_H OUTDIR [png]
"""
import os
import sys

from PIL import Image


def first_of_colour(palette):
    """For each index, the lowest index of the same colour."""
    first = {}
    result = []
    for i in range(256):
        colour = tuple(palette[3 * i:3 * i + 3])
        result.append(first.setdefault(colour, i))
    return result


def cut_out(picture, first, palette, box, out_path, level=None):
    region = picture.crop(box)
    used = sorted({first[index] for _, index in region.getcolors(256)})
    rank = {index: k for k, index in enumerate(used)}
    lut = [rank.get(first[i], 0) for i in range(256)]
    compact = region.point(lut)
    colours = []
    for index in used:
        colours += palette[3 * index:3 * index + 3]
    compact.putpalette(colours)
    if out_path.lower().endswith(".png"):
        options = {} if level is None else {"compress_level": level}
        compact.save(out_path, format="PNG", **options)
    else:
        compact.save(out_path, format="BMP")
    return len(used)


def load(path):
    picture = Image.open(path)
    picture.load()
    if picture.mode != "P":
        sys.exit(f"{path}: not an 8-bit picture")
    palette = picture.getpalette()
    palette += [0] * (768 - len(palette))
    return picture, palette, first_of_colour(palette)


def main(argv):
    if len(argv) in (7, 8) and argv[0] == "cut":
        picture, palette, first = load(argv[1])
        x, y, w, h = map(int, argv[2:6])
        level = int(argv[7]) if len(argv) == 8 else None
        print("colours:", cut_out(picture, first, palette, (x, y, x + w, y + h), argv[6], level))
    elif len(argv) in (5, 6) and argv[0] == "slice":
        extension = ".png" if argv[5:] == ["png"] else ".bmp"
        picture, palette, first = load(argv[1])
        tile_w, tile_h = int(argv[2]), int(argv[3])
        out_dir = argv[4]
        os.makedirs(out_dir, exist_ok=True)
        name = os.path.splitext(os.path.basename(argv[1]))[0]
        rows, columns = picture.height // tile_h, picture.width // tile_w
        digits = len(str(max(rows, columns) - 1))
        for row in range(rows):
            for column in range(columns):
                box = (column * tile_w, row * tile_h, (column + 1) * tile_w, (row + 1) * tile_h)
                path = os.path.join(out_dir, f"{name}_{row:0{digits}}_{column:0{digits}}{extension}")
                cut_out(picture, first, palette, box, path)
        print("written:", rows * columns)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
