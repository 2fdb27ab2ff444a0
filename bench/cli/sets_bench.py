#!/usr/bin/python3
"""Times whole runs of palcut-cli's sprite-set work against the run it
stands beside (run_bench.py's sheets and timing, runs alternated, medians):

  pack    pack 1,000 regions of 16 x 16 of a 512 x 512 sheet into an atlas;
          baseline: cut --regions of the same regions (a file each).
          Target: at most 1.5x.
  update  sprites --update of a data file of 20,000 regions of an 8192 x 8192
          sheet (sprites of 16 to 64 pixels in shelves; a tenth of the
          regions a pixel off their sprite, so that they are matched again,
          the sprites past the 20,000th new); baseline: sprites alone, the
          data file printed. Target: at most 2x.

Sheets of random indices over 256 colours and sprite sheets of 16 and 64
colours (--sheets picks some; update takes the sprite sheets only).

    /usr/bin/python3 sets_bench.py --cli build/src/cli/palcut-cli \\
        --write-sheet build/bench/core/palcut_write_sheet [--repeats 5] [--only pack update] [--out DIR]
"""
import argparse
import json
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import run_bench  # noqa: E402

TARGETS = {"pack": 1.5, "update": 2.0}
REGIONS = 1000
UPDATE_REGIONS = 20000


def regions_file(path):
    cells = [(x, y) for y in range(0, 512, 16) for x in range(0, 512, 16)][:REGIONS]
    with open(path, "w") as f:
        f.write('{"frames": {' + ",".join(f'"r{i:04}": {{"frame": {{"x": {x}, "y": {y}, "w": 16, "h": 16}}}}'
                                          for i, (x, y) in enumerate(cells)) + "}}")


def pack_job(cli, work, out_dir, colours, name, repeats):
    sheet = os.path.join(work, f"sheet{colours}_512.bmp")
    run_bench.make_sheet(sheet, 512, colours)
    regions = os.path.join(work, "regions.json")
    regions_file(regions)
    atlas = os.path.join(out_dir, "atlas", "atlas.bmp")
    exported = os.path.join(out_dir, "exported")
    run_bench.compare(f"pack {REGIONS} regions of 16x16 from 512x512, {name}", [
        ("palcut-cli pack", [cli, "pack", sheet, "--regions", regions, "-o", atlas],
         lambda: run_bench.remove(os.path.dirname(atlas)), False),
        ("palcut-cli cut --regions", [cli, "cut", sheet, "--regions", regions, "-o", exported],
         lambda: run_bench.remove(exported), True),
    ], repeats, TARGETS["pack"])
    for path in (os.path.dirname(atlas), exported):
        run_bench.remove(path)


def update_job(cli, write_sheet, work, colours, name, repeats):
    import subprocess
    big = os.path.join(work, f"sprites{colours}_8192.bmp")
    subprocess.run([write_sheet, str(colours), "8192", big], check=True)
    found = subprocess.run([cli, "sprites", big], check=True, capture_output=True, text=True).stdout
    data = json.loads(found)
    frames = {}
    for i, (frame, entry) in enumerate(list(data["frames"].items())[:UPDATE_REGIONS]):
        if i % 10 == 0:
            entry["frame"]["x"] = max(0, entry["frame"]["x"] - 1)
        frames[frame] = entry
    data["frames"] = frames
    data.pop("animations", None)
    data["meta"].pop("frameTags", None)
    given = os.path.join(work, "given.json")
    with open(given, "w") as f:
        json.dump(data, f)
    updated = os.path.join(work, "updated.json")
    print(f"  ({len(json.loads(found)['frames'])} sprites found, {len(frames)} regions in the data file)")
    run_bench.compare(f"sprites --update of {len(frames)} regions of 8192x8192, {name}", [
        ("palcut-cli sprites --update", [cli, "sprites", big, "--update", updated],
         lambda: shutil.copyfile(given, updated), False),
        ("palcut-cli sprites", [cli, "sprites", big], lambda: None, True),
    ], repeats, TARGETS["update"])
    os.remove(big)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cli", required=True)
    parser.add_argument("--write-sheet", required=True, help="path of palcut_write_sheet")
    parser.add_argument("--repeats", type=int, default=5)
    parser.add_argument("--only", nargs="+", choices=list(TARGETS), default=list(TARGETS))
    parser.add_argument("--sheets", nargs="+", choices=["random", "16", "64"], default=["random", "16", "64"])
    parser.add_argument("--out", help="a folder for the outputs (default: a temporary one on the disk)")
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="palcut-sets-bench-", dir=args.out)
    try:
        for sheet in args.sheets:
            colours = 0 if sheet == "random" else int(sheet)
            name = "random indices" if colours == 0 else f"sprites of {colours} colours"
            if "pack" in args.only:
                pack_job(args.cli, work, work, colours, name, args.repeats)
            if "update" in args.only and colours != 0:
                update_job(args.cli, args.write_sheet, work, colours, name, args.repeats)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
