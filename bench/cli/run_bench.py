#!/usr/bin/python3
"""Times whole runs of palcut-cli against the same jobs done with Pillow.

Jobs: `cut` of a 4096 x 4096 frame from an 8192 x 8192 sheet, and `slice` of a
4096 x 4096 sheet into 16 x 16 tiles. The sheets (random indices over a random
palette) are made in a temporary folder. Runs of the two programs alternate so
that both see the same machine load; the medians and their ratio are reported.

    /usr/bin/python3 run_bench.py --cli build/src/cli/palcut-cli [--repeats 5] [--only cut|slice]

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


def make_sheet(path, side, seed):
    rng = random.Random(seed)
    picture = Image.frombytes("P", (side, side), rng.randbytes(side * side))
    picture.putpalette(list(rng.randbytes(768)))
    picture.save(path, format="BMP")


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
    parser.add_argument("--only", choices=["cut", "slice"], help="run just this job")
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
    print(f"goal: at least {goal:.0f}x faster than Pillow on {'both' if args.only is None else args.only}: "
          f"{'met' if min(ratios) >= goal else 'NOT met'}")


if __name__ == "__main__":
    main()
