#!/usr/bin/python3
"""Times whole runs of palcut-cli against the same jobs done with Pillow.

Jobs: `cut` of a 4096 x 4096 frame from an 8192 x 8192 BMP sheet written as
BMP, the same from an 8192 x 8192 PNG sheet written as PNG (twice: a sheet of
sprites in 48 colours, as artists draw them, and random indices; each also
against Pillow at palcut-cli's zlib level), and `slice`
of a 4096 x 4096 BMP sheet into 16 x 16 tiles. The sheets are made in a
temporary folder. Runs of the two programs alternate so that both see the same
machine load; the medians and their ratio are reported.

    /usr/bin/python3 run_bench.py --cli build/src/cli/palcut-cli [--repeats 5] [--only cut|png|slice]

Pillow is Debian's python3-pil, which belongs to the system's python3.
"""
import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
PILLOW = [sys.executable, os.path.join(HERE, "pillow_cut.py")]


def make_sheet(path, side, seed, format="BMP"):
    """Random indices over a random palette."""
    rng = random.Random(seed)
    picture = Image.frombytes("P", (side, side), rng.randbytes(side * side))
    picture.putpalette(list(rng.randbytes(768)))
    picture.save(path, format=format)


def make_sprite_sheet(path, side, seed, colours=48, cell=32, kinds=96):
    """A sheet of sprites as artists draw them: `kinds` different 32 x 32
    sprites, each a few blobs of 3 to 8 of the sheet's colours on the
    background (index 0), placed cell by cell with some cells left empty."""
    rng = random.Random(seed)
    sprites = []
    for _ in range(kinds):
        own = rng.sample(range(1, colours), rng.randint(3, 8))
        pixels = bytearray(cell * cell)
        for _ in range(rng.randint(4, 9)):
            cx, cy = rng.randrange(4, cell - 4), rng.randrange(4, cell - 4)
            radius = rng.randint(3, 10)
            colour = rng.choice(own)
            for y in range(max(0, cy - radius), min(cell, cy + radius)):
                for x in range(max(0, cx - radius), min(cell, cx + radius)):
                    if (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius:
                        pixels[y * cell + x] = colour
        for x in range(cell):  # an outline row, as many sprites have
            if pixels[(cell // 2) * cell + x]:
                pixels[(cell // 2 - 1) * cell + x] = own[0]
        sprites.append(Image.frombytes("P", (cell, cell), bytes(pixels)))
    sheet = Image.new("P", (side, side), 0)
    for y in range(0, side, cell):
        for x in range(0, side, cell):
            if rng.random() < 0.85:
                sheet.paste(rng.choice(sprites), (x, y))
    palette = list(rng.randbytes(3 * colours))
    sheet.putpalette(palette + [0] * (768 - len(palette)))
    sheet.save(path, format="PNG")


def timed(command, cleanup):
    cleanup()
    start = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
    return time.perf_counter() - start


def remove(path):
    def cleanup():
        if os.path.isdir(path):
            shutil.rmtree(path)
        elif os.path.exists(path):
            os.remove(path)
    return cleanup


def same_pixels(a, b):
    with Image.open(a) as first, Image.open(b) as second:
        return first.size == second.size and first.convert("RGB").tobytes() == second.convert("RGB").tobytes()


def run_job(name, palcut, pillow, palcut_out, pillow_out, repeats, check):
    times = {"palcut-cli": [], "Pillow": []}
    for _ in range(repeats):
        times["palcut-cli"].append(timed(palcut, remove(palcut_out)))
        times["Pillow"].append(timed(pillow, remove(pillow_out)))
    ours = statistics.median(times["palcut-cli"])
    theirs = statistics.median(times["Pillow"])
    print(f"{name}:")
    print(f"  palcut-cli median {ours * 1000:9.1f} ms   runs: " +
          " ".join(f"{t * 1000:.0f}" for t in times["palcut-cli"]))
    print(f"  Pillow     median {theirs * 1000:9.1f} ms   runs: " +
          " ".join(f"{t * 1000:.0f}" for t in times["Pillow"]))
    print(f"  Pillow / palcut-cli = {theirs / ours:.2f}x   same pixels: {check()}")
    return theirs / ours


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cli", required=True, help="path of the palcut-cli executable")
    parser.add_argument("--repeats", type=int, default=5)
    parser.add_argument("--only", choices=["cut", "png", "slice"], help="run just this job")
    args = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="palcut-bench-") as work:
        ratios = []
        if args.only in (None, "cut"):
            big = os.path.join(work, "big.bmp")
            make_sheet(big, 8192, 1)
            cut_ours, cut_theirs = os.path.join(work, "cut-palcut.bmp"), os.path.join(work, "cut-pillow.bmp")
            ratios.append(run_job(
                "cut 4096x4096 from 8192x8192",
                [args.cli, "cut", big, "2048", "2048", "4096", "4096", "-o", cut_ours],
                PILLOW + ["cut", big, "2048", "2048", "4096", "4096", cut_theirs],
                cut_ours, cut_theirs, args.repeats,
                lambda: same_pixels(cut_ours, cut_theirs)))

        if args.only in (None, "png"):
            for kind, make in (("sprites, 48 colours", make_sprite_sheet),
                               ("random indices", lambda path, side, seed: make_sheet(path, side, seed, "PNG"))):
                big = os.path.join(work, "big.png")
                make(big, 8192, 3)
                print(f"PNG sheet of {kind}: {os.path.getsize(big) / 1e6:.1f} MB")
                ours, theirs = os.path.join(work, "cut-palcut.png"), os.path.join(work, "cut-pillow.png")
                ratios.append(run_job(
                    f"cut 4096x4096 from 8192x8192 PNG ({kind}), written as PNG",
                    [args.cli, "cut", big, "2048", "2048", "4096", "4096", "-o", ours],
                    PILLOW + ["cut", big, "2048", "2048", "4096", "4096", theirs],
                    ours, theirs, args.repeats,
                    lambda: same_pixels(ours, theirs)))
                print(f"  file sizes: palcut-cli {os.path.getsize(ours) / 1e6:.2f} MB, "
                      f"Pillow {os.path.getsize(theirs) / 1e6:.2f} MB")
                # palcut-cli deflates at zlib's level 2 (and stores noise); Pillow
                # at level 2 too shows how much of the lead that choice alone makes.
                run_job(f"  the same, Pillow also at zlib level 2",
                        [args.cli, "cut", big, "2048", "2048", "4096", "4096", "-o", ours],
                        PILLOW + ["cut", big, "2048", "2048", "4096", "4096", theirs, "2"],
                        ours, theirs, args.repeats,
                        lambda: same_pixels(ours, theirs))

        if args.only in (None, "slice"):
            sheet = os.path.join(work, "sheet.bmp")
            make_sheet(sheet, 4096, 2)
            tiles_ours, tiles_theirs = os.path.join(work, "tiles-palcut"), os.path.join(work, "tiles-pillow")
            probe = ["sheet_000_000.bmp", "sheet_137_201.bmp", "sheet_255_255.bmp"]
            ratios.append(run_job(
                "slice 4096x4096 into 16x16 tiles",
                [args.cli, "slice", sheet, "--tile", "16x16", "-o", tiles_ours],
                PILLOW + ["slice", sheet, "16", "16", tiles_theirs],
                tiles_ours, tiles_theirs, args.repeats,
                lambda: len(os.listdir(tiles_ours)) == len(os.listdir(tiles_theirs)) and all(
                    same_pixels(os.path.join(tiles_ours, p), os.path.join(tiles_theirs, p)) for p in probe)))

    goal = 2.0
    print(f"goal: at least {goal:.0f}x faster than Pillow on {'every job' if args.only is None else args.only}: "
          f"{'met' if min(ratios) >= goal else 'NOT met'}")


if __name__ == "__main__":
    main()
