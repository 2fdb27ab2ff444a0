#!/usr/bin/python3
"""Checks what a real reader makes of the files palcut-cli writes.

    test_readers.py --cli PALCUT_CLI --reader pixi|phaser|godot --group today|points_right|sets|written
    test_readers.py --cli PALCUT_CLI --reader tiled --group tiles|slice

Each run makes the sheet (sheet.py), has palcut-cli write the group's data
files of it, reads them all with one start of the reader (read.sh), and
compares every report with the data file and the sheet's pixels (expect.py).
A case that fails only in a way an open issue names is reported with that
issue and makes the run end as skipped (77) rather than failed, as long as
the data file still shows that fault; a reader that is not installed skips
the run too, except in CI (CI set), where setup.sh has installed them all.
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

from PIL import Image

import expect
import sheet as sh
import written

HERE = os.path.dirname(os.path.abspath(__file__))
SKIPPED = 77
# The flip bits of a Tiled gid.
FLIP_H, FLIP_V, FLIP_D = 0x80000000, 0x40000000, 0x20000000


class Case:
    def __init__(self, name, path, sheet, known=None, checks=None, sprites=True):
        self.name, self.path, self.sheet = name, path, sheet
        # known: (note, test of the data file, test of the problems) of an
        # open issue this case shows, or None.
        self.known = known
        # checks(data, report): what palcut promised of this file beyond what
        # the file says, as problems.
        self.checks = checks
        # The frames are rectangles of the sheet that must be its sprites
        # (not so for an atlas, whose frames lie in the atlas).
        self.sprites = sprites


def points_right(case, data, report):
    """meta.image, taken relative to the data file's folder, names the sheet."""
    if expect.points_at(case.path, data, case.sheet):
        return []
    return [f"meta.image {data['meta'].get('image')!r} does not name {case.sheet} from {case.path}"]


def build_today(work, cli, reader):
    hero = os.path.join(work, "hero.png")
    found = os.path.join(work, "hero.json")
    with open(found, "w", encoding="utf-8") as out:
        sh.cli(cli, "sprites", hero, stdout=out)
    sh.cli(cli, "sprites", hero, "-o", os.path.join(work, "sprites"), "--data", os.path.join(work, "sprites.json"))
    named = os.path.join(work, "named.json")
    sh.save(named, sh.named_regions(sh.load(found)))
    cut = os.path.join(work, "cut.json")
    sh.cli(cli, "cut", hero, "--regions", named, "-o", os.path.join(work, "out"), "--data", cut)
    cases = [Case("sprites on stdout, beside the sheet", found, hero),
             Case("sprites -o DIR --data beside the sheet", os.path.join(work, "sprites.json"), hero),
             Case("cut --regions -o DIR --data beside the sheet (names with folders)", cut, hero)]
    if reader != "pixi":
        # PixiJS reads only the hash layout: of an array it names the frames 0, 1, ….
        array = os.path.join(work, "cut-array.json")
        sh.save(array, sh.array_layout(sh.load(cut)))
        cases.append(Case("the array layout of cut --regions' data file", array, hero))
        # PixiJS has no BMP loader; Phaser has the browser's, Godot its own.
        bmp = os.path.join(work, "hero.bmp")
        sh.cli(cli, "cut", hero, "0", "0", str(sh.SIZE[0]), str(sh.SIZE[1]), "-o", bmp, "--keep-palette")
        bmp_data = os.path.join(work, "hero-bmp.json")
        with open(bmp_data, "w", encoding="utf-8") as out:
            sh.cli(cli, "sprites", bmp, stdout=out)
        cases.append(Case("sprites on stdout of a BMP sheet", bmp_data, bmp))
    return cases


def build_points_right(work, cli, reader):
    hero = os.path.join(work, "hero.png")
    found = os.path.join(work, "hero.json")
    with open(found, "w", encoding="utf-8") as out:
        sh.cli(cli, "sprites", hero, stdout=out)
    sh.cli(cli, "cut", hero, "--regions", found, "-o", os.path.join(work, "out"))
    sh.cli(cli, "sprites", hero, "-o", os.path.join(work, "sprites"))
    return [Case("cut --regions -o out/ (data file out/hero.json)", os.path.join(work, "out", "hero.json"), hero,
                 checks=points_right),
            Case("sprites -o sprites/ (data file sprites/hero.json)", os.path.join(work, "sprites", "hero.json"),
                 hero, checks=points_right)]


def with_sets(data):
    """palcut's data file with what a sprite set adds, written by hand in the
    layout engines read: per-frame "duration" and "anchor", the top-level
    "animations" and meta.frameTags."""
    frames = data["frames"]
    walk = [n for n in frames if n.startswith("walk/")]
    for name, ms in zip(walk, (100, 150, 120)):
        frames[name]["duration"] = ms
        frames[name]["anchor"] = {"x": 0.5, "y": 1}
    frames["gem.png"]["anchor"] = {"x": 0.25, "y": 0.75}
    order = list(frames)
    data["animations"] = {"walk": walk, "shine": ["gem.png"]}
    data["meta"]["frameTags"] = [
        {"name": "walk", "from": order.index(walk[0]), "to": order.index(walk[-1]), "direction": "pingpong"},
        {"name": "walk_back", "from": order.index(walk[0]), "to": order.index(walk[-1]), "direction": "reverse"},
    ]
    return data


def build_sets(work, cli, reader):
    hero = os.path.join(work, "hero.png")
    found = os.path.join(work, "hero.json")
    with open(found, "w", encoding="utf-8") as out:
        sh.cli(cli, "sprites", hero, stdout=out)
    named = os.path.join(work, "named.json")
    sh.save(named, sh.named_regions(sh.load(found)))
    cut = os.path.join(work, "cut.json")
    sh.cli(cli, "cut", hero, "--regions", named, "-o", os.path.join(work, "out"), "--data", cut)
    sets = os.path.join(work, "sets.json")
    sh.save(sets, with_sets(sh.load(cut)))
    cases = [Case("animations, durations and anchors added by hand (hash layout)", sets, hero)]
    if reader != "pixi":
        array = os.path.join(work, "sets-array.json")
        sh.save(array, sh.array_layout(sh.load(sets)))
        cases.append(Case("animations, durations and anchors added by hand (array layout)", array, hero))
    return cases


def run_reader(reader, paths, root):
    args = [os.path.join(HERE, "read.sh"), reader] + (["--root", root] if reader in ("pixi", "phaser") else [])
    done = subprocess.run(args + paths, capture_output=True, text=True, timeout=600)
    if done.returncode == 3:
        message = f"the {reader} reader is not installed: {done.stderr.strip()}"
        if os.environ.get("CI"):
            print(f"FAIL: {message}; setup.sh test installs it, so in CI it must be there")
            sys.exit(1)
        print(f"\n*** SKIPPED: {message} ***\n")
        sys.exit(SKIPPED)
    if done.returncode != 0:
        print(f"FAIL: read.sh {reader} failed ({done.returncode}):\n{done.stderr}")
        sys.exit(1)
    reports = json.loads(done.stdout)
    if len(reports) != len(paths):
        print(f"FAIL: read.sh {reader} gave {len(reports)} reports for {len(paths)} files")
        sys.exit(1)
    return reports


def region_problems(data):
    """The data file's rectangles must be the sheet's sprites, each under the
    name the test gave it where it has one."""
    rects = {name: tuple(e["frame"][k] for k in ("x", "y", "w", "h")) for name, e in expect.frame_entries(data)}
    want = {name: rect for name, (rect, _) in sh.SPRITES.items()}
    if sorted(rects.values()) != sorted(want.values()):
        return [f"the data file's regions {sorted(rects.values())} are not the sheet's sprites "
                f"{sorted(want.values())}"]
    return [f"{name}: {rect} in the data file, the sprite is at {want[name]}"
            for name, rect in rects.items() if name in want and want[name] != rect]


def judge(case, report, reader):
    """'ok', 'known' or 'failed', with the messages to print."""
    data = sh.load(case.path)
    problems = (region_problems(data) if case.sprites else []) + expect.compare(report, data, case.sheet, reader)
    if case.checks:
        problems += case.checks(case, data, report)
    if case.known and case.known[1](case, data):
        note = case.known[0]
        if problems and case.known[2](problems, data):
            return "known", [f"XFAIL ({note})"] + problems
        if not problems:
            return "ok", [f"XPASS: the file still shows '{note}' but the reader read it; check the mark"]
    return ("failed" if problems else "ok"), problems


def check_engine(args, work):
    builders = {"today": build_today, "points_right": build_points_right, "sets": build_sets,
                "written": lambda work, cli, reader: written.build(work, cli, reader, Case)}
    sh.make_sheet(os.path.join(work, "hero.png"))
    cases = builders[args.group](work, args.cli, args.reader)
    reports = run_reader(args.reader, [c.path for c in cases], work)
    results = []
    for case, report in zip(cases, reports):
        verdict, lines = judge(case, report, args.reader)
        results.append(verdict)
        head = {"ok": "ok     ", "known": "known  ", "failed": "FAILED "}[verdict]
        print(f"{head}{args.reader}: {case.name} [{os.path.relpath(case.path, work)}]")
        for line in lines:
            print(f"         {line}")
    return results


# Tiled: a tileset and a map written by hand over a PNG palcut-cli wrote.
TILE = 8


def tiled_fixtures(work, cli):
    hero = os.path.join(work, "hero.png")
    tiles = os.path.join(work, "tiles", "sheet.png")
    w, h = sh.SIZE
    os.makedirs(os.path.dirname(tiles))
    sh.cli(cli, "cut", hero, "0", "0", str(w), str(h), "-o", tiles)
    maps = os.path.join(work, "maps")
    os.makedirs(maps)
    columns, rows = w // TILE, h // TILE
    tileset = {"type": "tileset", "version": "1.8", "name": "hero", "tilewidth": TILE, "tileheight": TILE,
               "tilecount": columns * rows, "columns": columns, "margin": 0, "spacing": 0,
               "image": "../tiles/sheet.png", "imagewidth": w, "imageheight": h,
               "tiles": [{"id": 0, "animation": [{"tileid": 0, "duration": 100}, {"tileid": 2, "duration": 150}]}]}
    sh.save(os.path.join(maps, "hero.tsj"), tileset)
    sh.save(os.path.join(maps, "missing.tsj"), {**tileset, "image": "../tiles/none.png"})
    flips = [0, FLIP_H, FLIP_V, FLIP_D, FLIP_H | FLIP_V, FLIP_D | FLIP_H]
    gids = [(i + 1) | flips[i % len(flips)] for i in range(columns * rows)]
    tmap = {"type": "map", "version": "1.8", "orientation": "orthogonal", "renderorder": "right-down",
            "width": columns, "height": rows, "tilewidth": TILE, "tileheight": TILE, "infinite": False,
            "nextlayerid": 2, "nextobjectid": 1,
            "layers": [{"id": 1, "name": "sheet", "type": "tilelayer", "x": 0, "y": 0, "width": columns,
                        "height": rows, "opacity": 1, "visible": True, "data": gids}],
            "tilesets": [{"firstgid": 1, "source": "hero.tsj"}]}
    sh.save(os.path.join(maps, "hero.tmj"), tmap)
    return tiles, tileset, tmap


def flipped(tile, gid):
    """A tile as Tiled draws it under its gid's flags: the diagonal flip
    first, then the horizontal and the vertical one."""
    if gid & FLIP_D:
        tile = tile.transpose(Image.Transpose.TRANSPOSE)
    if gid & FLIP_H:
        tile = tile.transpose(Image.Transpose.FLIP_LEFT_RIGHT)
    if gid & FLIP_V:
        tile = tile.transpose(Image.Transpose.FLIP_TOP_BOTTOM)
    return tile


def tiled_tileset_problems(report, tiles, tileset):
    if not report.get("ok"):
        return [f"Tiled could not load it: {report.get('error')}"]
    problems = []
    im = expect.sheet_rgba(tiles)
    if report["image"]["path"] != os.path.abspath(tiles):
        problems.append(f"image {report['image']['path']}, expected {tiles}")
    for key in ("tilewidth", "tileheight", "tilecount", "columns", "margin", "spacing"):
        if report["tileset"].get(key) != tileset[key]:
            problems.append(f"{key} {report['tileset'].get(key)}, expected {tileset[key]}")
    for i, frame in enumerate(report["frames"]):
        rect = {"x": (i % tileset["columns"]) * TILE, "y": (i // tileset["columns"]) * TILE, "w": TILE, "h": TILE}
        if frame["frame"] != rect:
            problems.append(f"tile {i}: {frame['frame']}, expected {rect}")
        problems += [f"tile {i}: {m}" for m in expect.pixel_mismatches(expect.crop_rgba(im, rect), frame["rgba"],
                                                                        TILE)]
    anims = {"0": {"frames": ["0", "2"], "durations": [100, 150], "pingpong": False}}
    if report.get("animations") != anims:
        problems.append(f"animations {report.get('animations')}, expected {anims}")
    return problems


def tiled_map_problems(report, tiles, tmap):
    if not report.get("ok"):
        return [f"Tiled could not load it: {report.get('error')}"]
    problems = []
    data = tmap["layers"][0]["data"]
    if report["layers"][0]["data"] != data:
        problems.append(f"layer data {report['layers'][0]['data']}, expected {data}")
    sheet = Image.open(tiles).convert("RGBA")
    want = Image.new("RGBA", (tmap["width"] * TILE, tmap["height"] * TILE))
    columns = sheet.width // TILE
    for cell, gid in enumerate(data):
        t = (gid & 0x1FFFFFFF) - 1
        tile = sheet.crop(((t % columns) * TILE, (t // columns) * TILE, (t % columns + 1) * TILE,
                           (t // columns + 1) * TILE))
        want.paste(flipped(tile, gid), ((cell % tmap["width"]) * TILE, (cell // tmap["width"]) * TILE))
    r = report["render"]
    if (r["w"], r["h"]) != want.size:
        return problems + [f"rendered {r['w']} x {r['h']}, expected {want.size}"]
    return problems + expect.pixel_mismatches(want.tobytes(), r["rgba"], want.width)


def check_tiled(args, work):
    sh.make_sheet(os.path.join(work, "hero.png"))
    tiles, tileset, tmap = tiled_fixtures(work, args.cli)
    maps = os.path.join(work, "maps")
    paths = [os.path.join(maps, n) for n in ("hero.tsj", "hero.tmj", "missing.tsj")]
    ts, m, missing = run_reader("tiled", paths, work)
    checks = [("a tileset over a PNG palcut-cli wrote", tiled_tileset_problems(ts, tiles, tileset)),
              ("a map of its tiles, flipped every way", tiled_map_problems(m, tiles, tmap)),
              ("a tileset whose image is missing is refused",
               [] if not missing.get("ok") and "could not read" in (missing.get("error") or "")
               else [f"Tiled read a tileset without its image: {missing.get('error')}"])]
    results = []
    for name, problems in checks:
        results.append("failed" if problems else "ok")
        print(f"{'FAILED ' if problems else 'ok     '}tiled: {name}")
        for p in problems:
            print(f"         {p}")
    return results


# Tiled: the tileset and map palcut-cli slice --tiled writes.
def tile_sheet(path):
    """A sheet of 4 x 3 tiles of 8 x 8 in sheet.py's palette (a transparent
    entry, one at alpha 128): a tile, it mirrored, upside down and turned; a
    second one as it is, transposed and mirrored; one wholly transparent; the
    first turned half round and as it is; a third one twice."""
    def pattern(seed):
        return [[(x * 3 + y * 5 + x * y + seed * 2) % 7 + 1 for x in range(TILE)] for y in range(TILE)]
    a, b, c = pattern(0), pattern(1), pattern(3)
    c[2][3] = 0
    mirror = lambda t: [row[::-1] for row in t]
    upside = lambda t: t[::-1]
    swap = lambda t: [list(r) for r in zip(*t)]
    empty = [[0] * TILE for _ in range(TILE)]
    grid = [[a, mirror(a), upside(a), mirror(swap(a))],
            [b, swap(b), mirror(b), empty],
            [mirror(upside(a)), a, c, c]]
    im = Image.new("P", (4 * TILE, 3 * TILE), 0)
    im.putpalette([v for rgba in sh.PALETTE for v in rgba[:3]])
    for gy, row in enumerate(grid):
        for gx, tile in enumerate(row):
            for y in range(TILE):
                for x in range(TILE):
                    im.putpixel((gx * TILE + x, gy * TILE + y), tile[y][x])
    im.save(path, transparency=bytes(rgba[3] for rgba in sh.PALETTE))


def distinct_tiles(sheet_path, w, h):
    """Each tile of the sheet's w x h grid once, in the order they first come:
    a tile that is an earlier one flipped as a gid's flags can (the diagonal
    for square tiles only) is that one."""
    im = Image.open(sheet_path).convert("RGBA")
    flags = [FLIP_H, FLIP_V, FLIP_H | FLIP_V] + ([FLIP_D, FLIP_D | FLIP_H, FLIP_D | FLIP_V, FLIP_D | FLIP_H | FLIP_V]
                                                 if w == h else [])
    kept = []
    for ty in range(im.height // h):
        for tx in range(im.width // w):
            tile = im.crop((tx * w, ty * h, (tx + 1) * w, (ty + 1) * h))
            if not any(tile.tobytes() in [k.tobytes()] + [flipped(k, f).tobytes() for f in flags] for k in kept):
                kept.append(tile)
    return kept


def slice_tileset_problems(report, tsj_path, kept):
    """Tiled opened the tileset and its image, read the geometry the file
    says, and its tiles are the sheet's distinct ones, in order; cells past
    them are tiles of one colour."""
    if not report.get("ok"):
        return [f"Tiled could not load it: {report.get('error')}"]
    ts = sh.load(tsj_path)
    problems = []
    image = os.path.join(os.path.dirname(tsj_path), ts["image"])
    if report["image"]["path"] != os.path.abspath(image):
        problems.append(f"image {report['image']['path']}, expected {image}")
    for key in ("tilewidth", "tileheight", "tilecount", "columns", "margin", "spacing"):
        if report["tileset"].get(key) != ts[key]:
            problems.append(f"{key} {report['tileset'].get(key)}, expected {ts[key]}")
    frames = report["frames"]
    if not len(kept) <= len(frames) < len(kept) + ts["columns"]:
        problems.append(f"{len(frames)} tiles, expected the {len(kept)} distinct ones and less than a row more")
    w, h = ts["tilewidth"], ts["tileheight"]
    fill = kept[0].getpixel((0, 0)) if kept else None
    for i, frame in enumerate(frames):
        want = kept[i].tobytes() if i < len(kept) else bytes(fill) * (w * h)
        problems += [f"tile {i}: {m}" for m in expect.pixel_mismatches(want, frame["rgba"], w)]
    return problems


def slice_map_problems(report, tmj_path, sheet_path):
    """Tiled opened the map, read its cells with their flip flags, and draws
    it as the sheet."""
    if not report.get("ok"):
        return [f"Tiled could not load it: {report.get('error')}"]
    m = sh.load(tmj_path)
    problems = []
    data = m["layers"][0]["data"]
    if report["layers"][0]["data"] != data:
        problems.append(f"layer data {report['layers'][0]['data']}, expected {data}")
    if not any(gid & (FLIP_H | FLIP_V | FLIP_D) for gid in data):
        problems.append("no cell is flipped, though the sheet has mirrored tiles")
    want = Image.open(sheet_path).convert("RGBA")
    r = report["render"]
    if (r["w"], r["h"]) != want.size:
        return problems + [f"rendered {r['w']} x {r['h']}, expected {want.size}"]
    return problems + expect.pixel_mismatches(want.tobytes(), r["rgba"], want.width)


def check_slice(args, work):
    tiles = os.path.join(work, "tiles.png")
    tile_sheet(tiles)
    square = os.path.join(work, "maps", "square")
    sh.cli(args.cli, "slice", tiles, "--tile", f"{TILE}x{TILE}", "--unique", "--tiled", square)
    wide = os.path.join(work, "out", "wide")
    sh.cli(args.cli, "slice", tiles, "--tile", f"{TILE}x{TILE // 2}", "--unique", "-o", os.path.join(work, "out"),
           "--tiled", wide)
    reports = run_reader("tiled", [square + ".tsj", square + ".tmj", wide + ".tsj", wide + ".tmj"], work)
    checks = [
        (f"slice --tiled: a tileset of {TILE}x{TILE} tiles, mirrored and turned ones stored once",
         slice_tileset_problems(reports[0], square + ".tsj", distinct_tiles(tiles, TILE, TILE))),
        ("slice --tiled: its map draws the sheet", slice_map_problems(reports[1], square + ".tmj", tiles)),
        (f"slice -o DIR --tiled DIR/wide: {TILE}x{TILE // 2} tiles, mirrored ones stored once",
         slice_tileset_problems(reports[2], wide + ".tsj", distinct_tiles(tiles, TILE, TILE // 2))),
        ("slice -o DIR --tiled DIR/wide: its map draws the sheet", slice_map_problems(reports[3], wide + ".tmj",
                                                                                       tiles)),
    ]
    results = []
    for name, problems in checks:
        results.append("failed" if problems else "ok")
        print(f"{'FAILED ' if problems else 'ok     '}tiled: {name}")
        for p in problems:
            print(f"         {p}")
    return results


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--reader", required=True, choices=["pixi", "phaser", "godot", "tiled"])
    parser.add_argument("--group", required=True, choices=["today", "points_right", "sets", "written", "tiles", "slice"])
    parser.add_argument("--keep", action="store_true", help="keep the work folder and name it")
    args = parser.parse_args()
    if (args.reader == "tiled") != (args.group in ("tiles", "slice")):
        parser.error("the tiles and slice groups are Tiled's, and Tiled has only them")
    work = tempfile.mkdtemp(prefix=f"palcut-readers-{args.reader}-")
    try:
        check = {"tiles": check_tiled, "slice": check_slice}.get(args.group, check_engine)
        results = check(args, work)
    finally:
        if args.keep:
            print(f"work folder: {work}")
        else:
            shutil.rmtree(work, ignore_errors=True)
    print(f"{args.reader} {args.group}: {results.count('ok')} ok, {results.count('known')} known faults, "
          f"{results.count('failed')} failed")
    if "failed" in results or not results:
        return 1
    return SKIPPED if "known" in results else 0


if __name__ == "__main__":
    sys.exit(main())
