#!/usr/bin/python3
"""Whole runs of `palcut-cli tiles SHEET --target snes4 -o DIR/level`
converting a 4096 x 4096 sheet (262,144 tiles of 8 x 8) against the least a
program does for the same job: plain_convert reading the sheet whole into
memory (read into memory of its own, or mapped with every page touched, as
palcut-cli maps a large BMP file; the goal is against the faster) and
writing as many files of the same sizes (the .chr, .map, .pal and .json
palcut-cli wrote), each synced, then the folder and the folder it was made
in, as durably as palcut-cli.
Peak resident memory is reported too, against the goal of the picture's
pixels plus 64 MiB.

The sheets are tile maps as a game's artist makes them (bench/core/
TileMaps.h): a tile set of 600 patterns of 2 to 7 colours each from one of 2
or 4 groups of 15 colours and the transparent entry 0 (31 and 61 colours),
arranged at random, a quarter of the cells mirrored across, a sixth up and
down, a tenth both ways. Runs of the programs alternate, so that they see the
same machine load; each writes into a fresh folder (the removal of the last
one is not timed); the medians and their ratio are reported. Outputs go to a
temporary folder on the disk unless --out names another.

    /usr/bin/python3 tiles_bench.py --cli build/src/cli/palcut-cli \\
        --plain build/bench/cli/palcut_plain_convert --write-map build/bench/core/palcut_write_tile_map \\
        [--repeats 9] [--out DIR]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import tempfile
import time

SIDE = 4096
TIME_GOAL = 2.0
MEMORY_GOAL = SIDE * SIDE + 64 * 2**20


def timed(command):
    """Seconds and peak resident bytes of one run, which must succeed."""
    start = time.perf_counter()
    with open(os.devnull, "wb") as null:
        process = subprocess.Popen(command, stdout=null, stderr=subprocess.PIPE)
        _, status, usage = os.wait4(process.pid, 0)
        seconds = time.perf_counter() - start
        error = process.stderr.read().decode()
        process.stderr.close()
    if status != 0:
        raise SystemExit("%s failed: %s" % (command[0], error))
    return seconds, usage.ru_maxrss * 1024


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--plain", required=True)
    parser.add_argument("--write-map", required=True)
    parser.add_argument("--repeats", type=int, default=9)
    parser.add_argument("--out")
    args = parser.parse_args()
    failed = False
    with tempfile.TemporaryDirectory(prefix="palcut-tiles-bench-", dir=args.out) as folder:
        for groups in (2, 4):
            sheet = os.path.join(folder, "map%d.bmp" % groups)
            subprocess.run([args.write_map, str(groups), str(SIDE), sheet], check=True)
            out = os.path.join(folder, "out")
            tiles = [args.cli, "tiles", sheet, "--target", "snes4", "-o", os.path.join(out, "level")]
            shutil.rmtree(out, ignore_errors=True)
            summary = subprocess.run(tiles, capture_output=True, check=True).stdout.decode().splitlines()[1]
            names = sorted(os.listdir(out))
            sizes = [os.path.getsize(os.path.join(out, name)) for name in names]
            plain = [args.plain, sheet, out] + [str(size) for size in sizes]
            runs = {"tiles": tiles, "plain": plain, "plain, mapped": [args.plain, "--map"] + plain[1:]}
            times = {name: [] for name in runs}
            memory = {name: 0 for name in runs}
            for _ in range(args.repeats):
                for name, command in runs.items():
                    shutil.rmtree(out, ignore_errors=True)
                    seconds, peak = timed(command)
                    times[name].append(seconds)
                    memory[name] = max(memory[name], peak)
            median = {name: statistics.median(t) for name, t in times.items()}
            fastest = min(median["plain"], median["plain, mapped"])
            ratio = median["tiles"] / fastest
            print("%d colours (%s; %s bytes in %d files): tiles %.1f ms (fastest %.1f), plain %.1f ms (read) / "
                  "%.1f ms (mapped), ratio %.2f to the faster (goal <= %.1f); peak memory tiles %.1f MiB "
                  "(goal <= %.1f), plain %.1f / %.1f MiB"
                  % (1 + 15 * groups, summary, "{:,}".format(sum(sizes)), len(sizes), 1000 * median["tiles"],
                     1000 * min(times["tiles"]), 1000 * median["plain"], 1000 * median["plain, mapped"], ratio,
                     TIME_GOAL, memory["tiles"] / 2**20, MEMORY_GOAL / 2**20, memory["plain"] / 2**20,
                     memory["plain, mapped"] / 2**20))
            failed = failed or ratio > TIME_GOAL or memory["tiles"] > MEMORY_GOAL
    return 1 if failed else 0


if __name__ == "__main__":
    raise SystemExit(main())
