#!/usr/bin/python3
"""Times whole runs of palcut-cli against the least a program must do for the
same job (plain C programs, built with the benchmarks) and against Pillow.

Jobs (--only picks some):
  small-cut  cut 16 x 16 from a 16384 x 16384 sheet; baseline: plain_cut reading
             just the frame's rows and writing the same output file. Peak
             resident memory of both is reported too.
  large-cut  cut 4096 x 4096 from an 8192 x 8192 sheet; baseline: plain_cut
             reading the frame's rows (one call a row, or the rows' whole span in
             one call: the faster counts) and writing an output file of the same
             size, as durably; and Pillow.
  slice      slice a 4096 x 4096 sheet into 16 x 16 tiles; baseline: plain_regions
             writing as many files of the same sizes as durably (see regions);
             also shown: plain_tiles creating, writing and closing them, then
             syncing the file system once (syncfs, which also waits for other
             programs' data and is no floor of palcut-cli's guarantee); and
             Pillow.
  force      slice --force over the tiles of an earlier slice, against a fresh
             slice and against plain_tiles --replace (write a temporary, rename
             it over the old file).
  export     cut --regions: 1,000 16 x 16 regions of a 512 x 512 sheet named in
             a data file, written in one run with their data file; baselines:
             plain_regions writing the same files as durably (see regions),
             plain_tiles creating, writing and closing them with one syncfs
             (shown), and 1,000 runs of `palcut-cli cut`, one for each region.
  png-cut    cut 1024 x 1024 and 4096 x 4096 from an 8192 x 8192 sheet, PNG
             and BMP, written as PNG, against Pillow at its default zlib
             level (palcut-cli's too) and at level 2 (which shows what a
             faster setting alone would give).
  png-slice  slice a 2048 x 2048 sheet into 16 x 16 tiles written as PNG,
             against Pillow writing the same tiles.
  sprites    find the sprites of an 8192 x 8192 sheet (sprites of 16 to 64
             pixels in shelves on one background, of 16 or 64 colours, or
             random indices), the data file printed; baseline: plain_count
             mapping the file and counting the pixels that are not the
             background's. Peak resident memory of both is reported too. The
             same on 16384 x 16384, and its time per megapixel against
             8192 x 8192's.
  regions    cut --regions: 100, 1,000 and 10,000 regions of 16 x 16 spread
             at random over an 8192 x 8192 sprite sheet, BMP and PNG, written
             with their data file; baseline: plain_regions reading the regions'
             rows of the BMP sheet (a pread a row) and writing files of the same
             sizes as durably as palcut-cli (each created unnamed, its data
             synced, then linked in; the folder synced), which is the fair floor
             for palcut-cli's guarantee, where plain_tiles's one syncfs is not:
             the files' data synced one after another, and on 32 threads as
             palcut-cli syncs them (the faster counts).
             The PNG sheet has every row inflated and checked, which the BMP
             floor leaves out. Peak resident memory of both is reported too.
  data-file  read the data file of a slice of 4096 x 4096 into 16 x 16 tiles
             (65,536 frames, each with its tile's palette) in cut --regions,
             whose last frame makes the same file as the first: the run reads
             and checks the whole file, then refuses it before writing
             anything; baseline: plain_data_file reading the same file with
             simdjson, its document or its On Demand parser, taking every
             frame's name and rectangle (the faster counts). Peak resident memory of both is
             reported too, and the file's size.

Each job runs on sheets of random indices over 256 colours and on sprite sheets
of 16 and 64 colours spread over the palette (--sheets picks some). Runs of the
programs compared alternate, so that they see the same machine load; the
medians and their ratio are reported. Outputs go to a temporary folder on the
disk unless --out names another (tmpfs leaves the disk out).

    /usr/bin/python3 run_bench.py --cli build/src/cli/palcut-cli \\
        --plain-cut build/bench/cli/palcut_plain_cut --plain-tiles build/bench/cli/palcut_plain_tiles \\
        [--repeats 5] [--only small-cut large-cut slice force png-cut png-slice] [--sheets random 16 64] [--out DIR]

Pillow is Debian's python3-pil, which belongs to the system's python3.
"""
import argparse
import os
import random
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
PILLOW = [sys.executable, os.path.join(HERE, "pillow_cut.py")]
TARGETS = {"small-cut": 1.5, "large-cut": 1.3, "slice": 1.5, "force": 1.5, "export": 1.3, "sprites": 2.5,
           "data-file": 2.0, "regions": 1.5}
# The regions job's counts, and the ratio each must stay within.
REGION_COUNTS = {100: 1.5, 1000: 1.3, 10000: 1.3}
# 16384 x 16384's time per megapixel against 8192 x 8192's, at most.
SPRITES_GROWTH = 1.2
JOBS = list(TARGETS) + ["png-cut", "png-slice"]
# How many times faster one export run is than a run of `cut` for each region, at least.
EXPORT_GOAL = 5.0
EXPORT_REGIONS = 1000
# How many times faster than Pillow palcut-cli cuts a PNG sheet, at least.
PNG_GOAL = 3.0


def sprite_sheet(side, colours, seed):
    """16 x 16 sprites of a background and a round blob of a few colours each,
    from `colours` entries spread over a palette of 256 distinct colours."""
    rng = random.Random(seed)
    entries = rng.sample(range(256), colours)
    sprites = []
    for _ in range(97):
        own = rng.sample(entries, min(colours, rng.randint(3, 6)))
        cx, cy, r = rng.randint(4, 11), rng.randint(4, 11), rng.randint(3, 8)
        rows = []
        for y in range(16):
            row = bytearray(16)
            for x in range(16):
                d = (x - cx) ** 2 + (y - cy) ** 2
                row[x] = own[0] if d > r * r else own[1 + d * (len(own) - 1) // (r * r + 1)]
            rows.append(bytes(row))
        sprites.append(rows)
    lines = []
    for _ in range(side // 16):
        chosen = [sprites[rng.randrange(len(sprites))] for _ in range(side // 16)]
        lines.extend(b"".join(s[y] for s in chosen) for y in range(16))
    return b"".join(lines)


def make_sheet(path, side, colours, seed=1, format="BMP"):
    rng = random.Random(seed)
    if colours == 0:
        pixels = b"".join(rng.randbytes(side) for _ in range(side))
    else:
        pixels = sprite_sheet(side, colours, seed)
    picture = Image.frombytes("P", (side, side), pixels)
    palette = []
    for i in range(256):
        palette += [i, rng.randrange(256), rng.randrange(256)]
    picture.putpalette(palette)
    picture.save(path, format=format)


def remove(path):
    if os.path.isdir(path):
        shutil.rmtree(path)
    elif os.path.lexists(path):
        os.remove(path)


def timed(command, prepare, status=0):
    """The run's wall time; it must end with `status`."""
    prepare()
    start = time.perf_counter()
    ended = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    seconds = time.perf_counter() - start
    if ended.returncode != status:
        raise RuntimeError(f"{command} ended with {ended.returncode}: {ended.stderr.decode(errors='replace')}")
    return seconds


def peak_memory_kib(command, prepare, status=0):
    """The peak resident memory of a run, from GNU time (which is small itself)."""
    prepare()
    result = subprocess.run(["/usr/bin/time", "-f", "%M"] + command,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if result.returncode != status:
        raise RuntimeError(f"{command} ended with {result.returncode}: {result.stderr}")
    return int(result.stderr.strip().splitlines()[-1])


def compare(title, runs, repeats, target=None, memory=False, statuses=None):
    """runs: (label, command, prepare, counts as baseline); the first is palcut-cli.
    statuses: the exit status a run must end with, by label (0 unless given)."""
    statuses = statuses or {}
    times = {label: [] for label, _, _, _ in runs}
    for _ in range(repeats):
        for label, command, prepare, _ in runs:
            times[label].append(timed(command, prepare, statuses.get(label, 0)))
    print(f"{title}:")
    medians = {label: statistics.median(t) for label, t in times.items()}
    for label, command, prepare, _ in runs:
        extra = (f"   peak memory {peak_memory_kib(command, prepare, statuses.get(label, 0)) / 1024:6.1f} MiB"
                 if memory else "")
        print(f"  {label:28} median {medians[label] * 1000:9.1f} ms   runs: " +
              " ".join(f"{t * 1000:.0f}" for t in times[label]) + extra)
    ours = medians[runs[0][0]]
    for label, _, _, counts in runs[1:]:
        if not counts and not label.startswith("Pillow") and not label.startswith("palcut-cli"):
            print(f"  palcut-cli / {label} = {ours / medians[label]:.2f}x (shown, no floor)")
    baselines = [label for label, _, _, counts in runs if counts]
    if baselines:
        best = min(baselines, key=lambda label: medians[label])
        ratio = ours / medians[best]
        verdict = "" if target is None else f"   target at most {target}x: {'met' if ratio <= target else 'NOT met'}"
        print(f"  palcut-cli / {best} = {ratio:.2f}x{verdict}")
    for label, _, _, counts in runs:
        if label.startswith("Pillow"):
            print(f"  {label} / palcut-cli = {medians[label] / ours:.2f}x")
    return medians


def output_bits(path):
    with open(path, "rb") as f:
        header = f.read(30)
    return struct.unpack_from("<H", header, 28)[0]


def same_pixels(a, b):
    with Image.open(a) as first, Image.open(b) as second:
        return first.size == second.size and first.convert("RGB").tobytes() == second.convert("RGB").tobytes()


def folder_bytes(folder):
    return sum(os.path.getsize(os.path.join(folder, name)) for name in os.listdir(folder))


def tile_list(folder, path, pixels=False):
    """A line "NAME SIZE" for each file of the folder, for plain_tiles; with
    `pixels`, "NAME SIZE 0 0 0 0" for plain_regions, reading no pixels."""
    with open(path, "w") as out:
        for name in sorted(os.listdir(folder)):
            out.write(f"{name} {os.path.getsize(os.path.join(folder, name))}{' 0 0 0 0' if pixels else ''}\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cli", required=True, help="path of the palcut-cli executable")
    parser.add_argument("--plain-cut", required=True, help="path of palcut_plain_cut")
    parser.add_argument("--plain-tiles", required=True, help="path of palcut_plain_tiles")
    parser.add_argument("--plain-count", help="path of palcut_plain_count (sprites)")
    parser.add_argument("--plain-data-file", help="path of palcut_plain_data_file (data-file)")
    parser.add_argument("--plain-regions", help="path of palcut_plain_regions (regions)")
    parser.add_argument("--write-sheet", help="path of palcut_write_sheet (sprites, data-file)")
    parser.add_argument("--data-writer", help="path of palcut_write_data_file (data-file)")
    parser.add_argument("--repeats", type=int, default=5)
    parser.add_argument("--only", nargs="+", choices=JOBS, default=JOBS)
    parser.add_argument("--sheets", nargs="+", choices=["random", "16", "64"], default=["16", "64", "random"])
    parser.add_argument("--out", help="folder for the outputs (default: the temporary folder)")
    args = parser.parse_args()
    cli, plain_cut, plain_tiles = args.cli, args.plain_cut, args.plain_tiles

    with tempfile.TemporaryDirectory(prefix="palcut-bench-") as work:
        out_dir = tempfile.mkdtemp(prefix="palcut-bench-out-", dir=args.out) if args.out else work
        try:
            for sheet in args.sheets:
                colours = 0 if sheet == "random" else int(sheet)
                name = "random" if colours == 0 else f"{colours} colours"

                def sheet_file(side, format="BMP"):
                    path = os.path.join(work, f"sheet{colours}_{side}.{format.lower()}")
                    if not os.path.exists(path):
                        make_sheet(path, side, colours, format=format)
                    return path

                ours, plain = os.path.join(out_dir, "ours.bmp"), os.path.join(out_dir, "plain.bmp")

                def cut_runs(big, frame):
                    """palcut-cli's cut and the plain C program's two ways of the same,
                    writing as many bits per pixel as palcut-cli does."""
                    timed([cli, "cut", big, *frame, "-o", ours], lambda: remove(ours))
                    bits = str(output_bits(ours))
                    return bits, [
                        ("palcut-cli", [cli, "cut", big, *frame, "-o", ours], lambda: remove(ours), False),
                        ("plain C, a call a row", [plain_cut, big, *frame, bits, plain, "rows"], lambda: remove(plain), True),
                        ("plain C, the rows' span", [plain_cut, big, *frame, bits, plain, "span"], lambda: remove(plain), True),
                    ]

                if "small-cut" in args.only:
                    big = sheet_file(16384)
                    _, runs = cut_runs(big, ["8000", "8000", "16", "16"])
                    compare(f"cut 16x16 from 16384x16384, {name}", runs, args.repeats, TARGETS["small-cut"], memory=True)
                    os.remove(big)

                if "large-cut" in args.only:
                    big = sheet_file(8192)
                    frame = ["2048", "2048", "4096", "4096"]
                    pillow_out = os.path.join(out_dir, "pillow.bmp")
                    bits, runs = cut_runs(big, frame)
                    compare(f"cut 4096x4096 from 8192x8192, {name} ({bits} bits out)", runs + [
                        ("Pillow", PILLOW + ["cut", big, *frame, pillow_out], lambda: remove(pillow_out), False),
                    ], args.repeats, TARGETS["large-cut"], memory=True)
                    print(f"  same pixels as Pillow: {same_pixels(ours, pillow_out)}")

                if "slice" in args.only or "force" in args.only:
                    small = sheet_file(4096)
                    tiles, plain_dir = os.path.join(out_dir, "tiles"), os.path.join(out_dir, "plain")
                    listing = os.path.join(work, "tiles.txt")
                    timed([cli, "slice", small, "--tile", "16x16", "-o", tiles], lambda: remove(tiles))
                    tile_list(tiles, listing)
                    durable_listing = os.path.join(work, "tiles-durable.txt")
                    tile_list(tiles, durable_listing, pixels=True)
                    stem = os.path.splitext(os.path.basename(small))[0]
                    if "slice" in args.only:
                        pillow_dir = os.path.join(out_dir, "pillow")
                        compare(f"slice 4096x4096 into 16x16 tiles, {name}", [
                            ("palcut-cli", [cli, "slice", small, "--tile", "16x16", "-o", tiles], lambda: remove(tiles), False),
                            ("plain C create/write/close", [plain_tiles, listing, plain_dir], lambda: remove(plain_dir), False),
                            ("plain C durable, 32 threads", [args.plain_regions, small, durable_listing, plain_dir, "32"],
                             lambda: remove(plain_dir), True),
                            ("Pillow", PILLOW + ["slice", small, "16", "16", pillow_dir], lambda: remove(pillow_dir), False),
                        ], args.repeats, TARGETS["slice"])
                        probe = [f"{stem}_000_000.bmp", f"{stem}_137_201.bmp", f"{stem}_255_255.bmp"]
                        print("  same pixels as Pillow: " + str(all(
                            same_pixels(os.path.join(tiles, p), os.path.join(pillow_dir, p)) for p in probe)))
                        remove(pillow_dir)
                    if "force" in args.only:
                        def fresh():
                            remove(tiles)

                        def existing():
                            if not os.path.isdir(tiles):
                                timed([cli, "slice", small, "--tile", "16x16", "-o", tiles], lambda: None)

                        def plain_existing():
                            if not os.path.isdir(plain_dir):
                                timed([plain_tiles, listing, plain_dir], lambda: None)
                        compare(f"slice --force over existing tiles, {name}", [
                            ("palcut-cli --force", [cli, "slice", small, "--tile", "16x16", "-o", tiles, "--force"], existing, False),
                            ("palcut-cli, fresh", [cli, "slice", small, "--tile", "16x16", "-o", tiles], fresh, True),
                            ("plain C, rename over", [plain_tiles, listing, plain_dir, "--replace"], plain_existing, False),
                        ], args.repeats, TARGETS["force"])
                    remove(tiles)
                    remove(plain_dir)

                if "png-slice" in args.only:
                    small = sheet_file(2048)
                    tiles, pillow_dir = os.path.join(out_dir, "tiles"), os.path.join(out_dir, "pillow")
                    medians = compare(f"slice 2048x2048 into 16x16 tiles written as PNG, {name}", [
                        ("palcut-cli", [cli, "slice", small, "--tile", "16x16", "--format", "png", "-o", tiles],
                         lambda: remove(tiles), False),
                        ("Pillow", PILLOW + ["slice", small, "16", "16", pillow_dir, "png"], lambda: remove(pillow_dir), False),
                    ], args.repeats)
                    ratio = medians["Pillow"] / medians["palcut-cli"]
                    print(f"  goal at least {PNG_GOAL:.0f}x faster than Pillow: {'met' if ratio >= PNG_GOAL else 'NOT met'}")
                    stem = os.path.splitext(os.path.basename(small))[0]
                    probe = [f"{stem}_000_000.png", f"{stem}_037_101.png", f"{stem}_127_127.png"]
                    print("  same pixels as Pillow: " + str(all(
                        same_pixels(os.path.join(tiles, p), os.path.join(pillow_dir, p)) for p in probe)) +
                          f"; bytes of all tiles: palcut-cli {folder_bytes(tiles):,}, Pillow {folder_bytes(pillow_dir):,}")
                    remove(tiles)
                    remove(pillow_dir)

                if "export" in args.only:
                    small = sheet_file(512)
                    regions = os.path.join(work, "regions.json")
                    cells = [(x, y) for y in range(0, 512, 16) for x in range(0, 512, 16)][:EXPORT_REGIONS]
                    with open(regions, "w") as f:
                        f.write('{"frames": {' + ",".join(
                            f'"r{i:04}": {{"frame": {{"x": {x}, "y": {y}, "w": 16, "h": 16}}}}'
                            for i, (x, y) in enumerate(cells)) + "}}")
                    exported, plain_dir = os.path.join(out_dir, "exported"), os.path.join(out_dir, "plain")
                    single = os.path.join(out_dir, "single")
                    listing = os.path.join(work, "exported.txt")
                    export = [cli, "cut", small, "--regions", regions, "-o", exported]
                    timed(export, lambda: remove(exported))
                    tile_list(exported, listing)
                    durable_listing = os.path.join(work, "exported-durable.txt")
                    tile_list(exported, durable_listing, pixels=True)

                    def one_cut_each():
                        os.makedirs(single, exist_ok=True)
                        for i, (x, y) in enumerate(cells):
                            subprocess.run([cli, "cut", small, str(x), str(y), "16", "16", "-o",
                                            os.path.join(single, f"r{i:04}.bmp")], check=True, stdout=subprocess.DEVNULL)
                    medians = compare(f"export {len(cells)} regions of 16x16 from 512x512, {name}", [
                        ("palcut-cli cut --regions", export, lambda: remove(exported), False),
                        ("plain C create/write/close", [plain_tiles, listing, plain_dir], lambda: remove(plain_dir), False),
                        ("plain C durable, 32 threads", [args.plain_regions, small, durable_listing, plain_dir, "32"],
                         lambda: remove(plain_dir), True),
                    ], args.repeats, TARGETS["export"])
                    remove(single)
                    start = time.perf_counter()
                    one_cut_each()
                    each = time.perf_counter() - start
                    ratio = each / medians["palcut-cli cut --regions"]
                    print(f"  {len(cells)} runs of palcut-cli cut: {each * 1000:.0f} ms, {ratio:.1f}x the export"
                          f"   goal at least {EXPORT_GOAL:.0f}x: {'met' if ratio >= EXPORT_GOAL else 'NOT met'}")
                    for path in (exported, plain_dir, single):
                        remove(path)

                if "sprites" in args.only:
                    per_megapixel = {}
                    for side in (8192, 16384):
                        big = os.path.join(work, f"sprites{colours}_{side}.bmp")
                        subprocess.run([args.write_sheet, str(colours), str(side), big], check=True)
                        medians = compare(f"sprites of {side}x{side}, {name}", [
                            ("palcut-cli sprites", [cli, "sprites", big], lambda: None, False),
                            ("plain C map and count", [args.plain_count, big], lambda: None, True),
                        ], args.repeats, TARGETS["sprites"] if side == 8192 else None, memory=True)
                        per_megapixel[side] = medians["palcut-cli sprites"] / (side * side / 1e6)
                        os.remove(big)
                    growth = per_megapixel[16384] / per_megapixel[8192]
                    print(f"  per megapixel: 8192x8192 {per_megapixel[8192] * 1000:.3f} ms, 16384x16384 "
                          f"{per_megapixel[16384] * 1000:.3f} ms, {growth:.2f}x   target at most {SPRITES_GROWTH}x: "
                          f"{'met' if growth <= SPRITES_GROWTH else 'NOT met'}")

                if "regions" in args.only:
                    sheet_bmp = os.path.join(work, f"regions{colours}_8192.bmp")
                    subprocess.run([args.write_sheet, str(colours), "8192", sheet_bmp], check=True)
                    sheet_png = os.path.join(work, f"regions{colours}_8192.png")
                    subprocess.run([cli, "cut", sheet_bmp, "0", "0", "8192", "8192", "-o", sheet_png],
                                   check=True, stdout=subprocess.DEVNULL)
                    # The sheets' own data on disk first: a sync of the runs' files would wait for it.
                    os.sync()
                    rng = random.Random(colours + 7)
                    for count, target in REGION_COUNTS.items():
                        cells = rng.sample(range(512 * 512), count)
                        boxes = [(16 * (c % 512), 16 * (c // 512)) for c in cells]
                        regions = os.path.join(work, "regions.json")
                        with open(regions, "w") as f:
                            f.write('{"frames": {' + ",".join(
                                f'"r{i:05}": {{"frame": {{"x": {x}, "y": {y}, "w": 16, "h": 16}}}}'
                                for i, (x, y) in enumerate(boxes)) + "}}")
                        exported, plain_dir = os.path.join(out_dir, "exported"), os.path.join(out_dir, "plain")
                        listing = os.path.join(work, "regions.txt")
                        for sheet_path, format in ((sheet_bmp, "BMP"), (sheet_png, "PNG")):
                            # Random cells of a sprite sheet: some hold only background, written all the same.
                            export = [cli, "cut", sheet_path, "--regions", regions, "-o", exported, "--allow-empty"]
                            timed(export, lambda: remove(exported))
                            at = {f"r{i:05}": box for i, box in enumerate(boxes)}
                            with open(listing, "w") as out:
                                for file in sorted(os.listdir(exported)):
                                    x, y = at.get(os.path.splitext(file)[0], (0, 0))
                                    w = 16 if os.path.splitext(file)[0] in at else 0
                                    out.write(f"{file} {os.path.getsize(os.path.join(exported, file))} {x} {y} {w} {w}\n")
                            compare(f"cut --regions of {count:,} regions of 16x16 from 8192x8192 {format}, {name}", [
                                ("palcut-cli cut --regions", export, lambda: remove(exported), False),
                                ("plain C, fdatasync each", [args.plain_regions, sheet_bmp, listing, plain_dir],
                                 lambda: remove(plain_dir), True),
                                ("plain C, on 32 threads", [args.plain_regions, sheet_bmp, listing, plain_dir, "32"],
                                 lambda: remove(plain_dir), True),
                            ], args.repeats, target if format == "BMP" else None, memory=True)
                            remove(exported)
                            remove(plain_dir)
                    os.remove(sheet_bmp)
                    os.remove(sheet_png)

                if "data-file" in args.only:
                    small = os.path.join(work, f"sheet{colours}_4096_bench.bmp")
                    subprocess.run([args.write_sheet, str(colours), "4096", small], check=True)
                    data = os.path.join(work, f"slice{colours}.json")
                    subprocess.run([args.data_writer, str(colours), data], check=True)
                    exported = os.path.join(out_dir, "exported")
                    statuses = {"palcut-cli cut --regions": 1}
                    compare(f"read a data file of 65,536 frames ({os.path.getsize(data) / 2**20:.1f} MiB), {name}", [
                        ("palcut-cli cut --regions", [cli, "cut", small, "--regions", data, "-o", exported],
                         lambda: remove(exported), False),
                        ("plain C++ simdjson document", [args.plain_data_file, data, "dom"], lambda: None, True),
                        ("plain C++ simdjson On Demand", [args.plain_data_file, data, "ondemand"], lambda: None, True),
                    ], args.repeats, TARGETS["data-file"], memory=True, statuses=statuses)
                    os.remove(small)
                    os.remove(data)

                if "png-cut" in args.only:
                    pillow_out = os.path.join(out_dir, "pillow.png")
                    png_ours, pillow_fast = os.path.join(out_dir, "ours.png"), os.path.join(out_dir, "pillow2.png")
                    for source in ("PNG", "BMP"):
                        big = sheet_file(8192, source)
                        for side in (1024, 4096):
                            frame = ["2048", "2048", str(side), str(side)]
                            medians = compare(f"cut {side}x{side} from 8192x8192 {source} "
                                              f"({os.path.getsize(big) / 1e6:.1f} MB), {name}, written as PNG", [
                                ("palcut-cli", [cli, "cut", big, *frame, "-o", png_ours], lambda: remove(png_ours), False),
                                ("Pillow", PILLOW + ["cut", big, *frame, pillow_out], lambda: remove(pillow_out), False),
                                ("Pillow at zlib level 2", PILLOW + ["cut", big, *frame, pillow_fast, "2"],
                                 lambda: remove(pillow_fast), False),
                            ], args.repeats)
                            ratio = medians["Pillow"] / medians["palcut-cli"]
                            print(f"  goal at least {PNG_GOAL:.0f}x faster than Pillow: "
                                  f"{'met' if ratio >= PNG_GOAL else 'NOT met'}")
                            print(f"  same pixels as Pillow: {same_pixels(png_ours, pillow_out)}; file sizes: palcut-cli "
                                  f"{os.path.getsize(png_ours):,} B, Pillow {os.path.getsize(pillow_out):,} B")
        finally:
            if args.out:
                shutil.rmtree(out_dir, ignore_errors=True)


if __name__ == "__main__":
    main()
