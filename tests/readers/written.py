"""The `written` group: sprite sets palcut-cli writes itself (animations,
durations, pivots, fields it does not own, set palettes, steady cells, an
atlas), each checked against what palcut promised, worked out here from the
sheet (Pillow) and the data file given (Python's json), beside what
expect.compare checks of every file."""
import json
import math
import os

from PIL import Image

import expect
import sheet as sh

PIVOT = (0.5, 1.0)


def hand_made(named):
    """The regions' data file as a user edits it: durations and pivots of the
    walk frames, a pivot of the gem, tags playing the walk there and back and
    backwards, an animation of another name, and fields palcut does not own
    (per frame, in meta, at the top)."""
    data = json.loads(json.dumps(named))
    frames = data["frames"]
    walk = sorted(n for n in frames if n.startswith("walk/"))
    for name, ms in zip(walk, (100, 150, 120)):
        frames[name]["duration"] = ms
        frames[name]["anchor"] = {"x": 0.5, "y": 1}
    frames["gem.png"]["anchor"] = {"x": 0.25, "y": 0.75}
    frames["walk/1.png"]["userData"] = {"hitbox": [1, 2, 5, 9], "note": "left foot"}
    order = list(frames)
    data["animations"] = {"shine": ["gem.png"]}
    data["meta"]["frameTags"] = [
        {"name": "walk", "from": order.index(walk[0]), "to": order.index(walk[-1]), "direction": "pingpong"},
        {"name": "walk_back", "from": order.index(walk[0]), "to": order.index(walk[-1]), "direction": "reverse",
         "color": "#ff0000ff"},
    ]
    data["meta"]["smartupdate"] = "$TexturePacker:SmartUpdate:1234$"
    data["custom"] = {"level": 3, "tags": ["hero", "player"]}
    return data


def carried_and_set(given):
    def check(case, data, report):
        problems = points_right(case, data)
        frames = data["frames"]
        walk = ["walk/0.png", "walk/1.png", "walk/2.png"]
        durations = [frames[n].get("duration") for n in walk]
        if durations != [100, 150, 120]:
            problems.append(f"walk durations {durations}, given [100, 150, 120]")
        for name, anchor in [(n, {"x": 0.5, "y": 1}) for n in walk] + [("gem.png", {"x": 0.25, "y": 0.75})]:
            if frames[name].get("anchor") != anchor:
                problems.append(f"{name}: anchor {frames[name].get('anchor')}, given {anchor}")
        want = {"walk": walk + ["walk/1.png"], "shine": ["gem.png"]}
        if data.get("animations") != want:
            problems.append(f"animations {data.get('animations')}: the walk there and back, and shine kept: {want}")
        tags = {t["name"]: (t["from"], t["to"], t["direction"]) for t in data["meta"].get("frameTags", [])}
        if tags != {"walk": (0, 2, "pingpong"), "walk_back": (0, 2, "reverse")}:
            problems.append(f"frameTags {tags}")
        for where, got, want in [("frame walk/1.png", frames["walk/1.png"].get("userData"),
                                  given["frames"]["walk/1.png"]["userData"]),
                                 ("meta", data["meta"].get("smartupdate"), given["meta"]["smartupdate"]),
                                 ("the top level", data.get("custom"), given["custom"]),
                                 ("the walk_back tag", [t.get("color") for t in data["meta"]["frameTags"]
                                                        if t["name"] == "walk_back"], ["#ff0000ff"])]:
            if got != want:
                problems.append(f"{where}: {got!r} carried over as {want!r}")
        return problems
    return check


def points_right(case, data, report=None):
    if expect.points_at(case.path, data, case.sheet):
        return []
    return [f"meta.image {data['meta'].get('image')!r} does not name {case.sheet} from {case.path}"]


def shared_palettes(folder):
    """Every walk frame's file (decoded by Pillow) has one palette, and its
    pixels are the sheet's."""
    def check(case, data, report):
        problems = points_right(case, data)
        im = expect.sheet_rgba(case.sheet)
        palettes = {}
        for name, entry in expect.frame_entries(data):
            written = Image.open(os.path.join(folder, name))
            if written.mode != "P":
                problems.append(f"{name}: a {written.mode} picture, not a palette one")
                continue
            if name.startswith("walk/"):
                palettes[name] = written.getpalette(), written.info.get("transparency")
            problems += [f"{name} (file): {m}" for m in expect.pixel_mismatches(
                expect.crop_rgba(im, entry["frame"]), written.convert("RGBA").tobytes().hex(),
                entry["frame"]["w"], premultiplied=False)]
        # A PNG file's palette stops after the highest index it uses: each is
        # the start of the longest, and all of them keep one entry transparent.
        longest = max((p for p, _ in palettes.values()), key=len)
        if any(p != longest[:len(p)] for p, _ in palettes.values()) or len({t for _, t in palettes.values()}) != 1:
            problems.append(f"the walk frames' palettes differ: {palettes}")
        return problems
    return check


def steady_cells(case, data, report):
    """The walk frames share one cell, each placed so that its own pivot (at
    the pixel corner nearest it) lies on the cell's pivot."""
    problems = []
    frames = data["frames"]
    walk = ["walk/0.png", "walk/1.png", "walk/2.png"]
    cells = {json.dumps(frames[n]["sourceSize"]) for n in walk}
    if len(cells) != 1:
        problems.append(f"the walk frames' cells differ: {cells}")
    for name in walk:
        e = frames[name]
        if not e.get("trimmed"):
            problems.append(f"{name}: not trimmed")
        for axis, size, pivot in (("x", "w", PIVOT[0]), ("y", "h", PIVOT[1])):
            at_cell = e["anchor"][axis] * e["sourceSize"][size]
            own = e["spriteSourceSize"][axis] + math.floor(pivot * e["frame"][size] + 0.5)
            if abs(at_cell - own) > 1e-3:
                problems.append(f"{name}: its pivot {axis} lies at {own} of the cell, the cell's at {at_cell}")
    for name in ("gem.png", "bar.png"):
        if frames[name].get("trimmed") or frames[name].get("anchor") != {"x": PIVOT[0], "y": PIVOT[1]}:
            problems.append(f"{name}: {frames[name]}, its own cell with the --pivot")
    return problems + points_right(case, data)


def sprite_rect(name):
    rect, _ = sh.SPRITES["gem.png" if name == "gem_again.png" else name]
    return dict(zip("xywh", rect))


def atlas_frames(hero, banked):
    """Each frame the reader cut from the atlas holds its sprite as the sheet
    has it (the region trimmed to it); alike sprites are stored once; the
    walk's frames use one palette of the atlas, and with `banked` the other
    regions palettes of their own."""
    def check(case, data, report):
        problems = points_right(case, data)
        im = expect.sheet_rgba(hero)
        frames = dict(expect.frame_entries(data))
        for frame in report.get("frames", []):
            want = sprite_rect(frame["name"])
            if (frame["frame"]["w"], frame["frame"]["h"]) != (want["w"], want["h"]):
                problems.append(f"{frame['name']}: {frame['frame']} in the atlas, its sprite is {want}")
                continue
            problems += [f"{frame['name']} (the sheet's sprite): {m}" for m in expect.pixel_mismatches(
                expect.crop_rgba(im, want), frame.get("rgba"), want["w"], case.reader in expect.PREMULTIPLIED)]
        if frames["gem.png"]["frame"] != frames["gem_again.png"]["frame"]:
            problems.append("gem.png and gem_again.png are alike but stored twice")
        start = {n: frames[n]["palcut"].get("paletteStart", 0) for n in frames}
        walk = {start[n] for n in ("walk/0.png", "walk/1.png", "walk/2.png")}
        if len(walk) != 1:
            problems.append(f"the walk frames' palettes start at {walk}")
        if banked and (start["gem.png"] in walk or start["bar.png"] in walk or start["gem.png"] == start["bar.png"]):
            problems.append(f"the palettes of the walk, the gem and the bar start at {start}: not a palette each")
        if not banked and set(start.values()) != {0}:
            problems.append(f"one palette for all, yet they start at {start}")
        return problems
    return check


def padded(named):
    """The regions one pixel larger all round than their sprites, as a user
    frames them loosely: the atlas trims them back."""
    data = json.loads(json.dumps(named))
    for entry in data["frames"].values():
        f = entry["frame"]
        entry["frame"] = {"x": f["x"] - 1, "y": f["y"] - 1, "w": f["w"] + 2, "h": f["h"] + 2}
    data["frames"]["gem_again.png"] = json.loads(json.dumps(data["frames"]["gem.png"]))
    return data


def build(work, cli, reader, case):
    hero = os.path.join(work, "hero.png")
    found = os.path.join(work, "hero.json")
    with open(found, "w", encoding="utf-8") as out:
        sh.cli(cli, "sprites", hero, stdout=out)
    named = sh.named_regions(sh.load(found))
    given = hand_made(named)
    edited = os.path.join(work, "edited.json")
    sh.save(edited, given)
    sh.save(os.path.join(work, "named.json"), named)
    sh.cli(cli, "cut", hero, "--regions", edited, "-o", os.path.join(work, "out"))
    sh.cli(cli, "cut", hero, "--regions", os.path.join(work, "named.json"), "-o", os.path.join(work, "shared"),
           "--palette", "animation")
    sh.cli(cli, "cut", hero, "--regions", os.path.join(work, "named.json"), "-o", os.path.join(work, "cells"),
           "--cells", "--pivot", f"{PIVOT[0]},{PIVOT[1]}")
    loose = os.path.join(work, "loose.json")
    sh.save(loose, padded(named))
    atlas = os.path.join(work, "atlas", "atlas.png")
    sh.cli(cli, "pack", hero, "--regions", loose, "-o", atlas)
    banks = os.path.join(work, "banks", "hero-atlas.png")
    sh.cli(cli, "pack", hero, "--regions", loose, "-o", banks, "--palette", "animation", "--cells",
           "--pivot", "0.5,1", "--padding", "1")
    def sh_case(name, path, sheet_path, checks, sprites=True):
        return case(name, path, sheet_path, checks=checks, sprites=sprites)

    cases = [
        sh_case("cut --regions -o out/ of a set edited by hand: durations, pivots, directions, other fields",
                os.path.join(work, "out", "hero.json"), hero, carried_and_set(given)),
        sh_case("cut --regions --palette animation: one palette for the walk's files",
                os.path.join(work, "shared", "hero.json"), hero, shared_palettes(os.path.join(work, "shared"))),
        sh_case("cut --regions --cells --pivot 0.5,1: steady cells", os.path.join(work, "cells", "hero.json"), hero,
                steady_cells),
        sh_case("pack: an atlas of one palette, alike sprites once", os.path.join(work, "atlas", "atlas.json"),
                atlas, atlas_frames(hero, False), sprites=False),
        sh_case("pack --palette animation --cells --padding 1: a palette each, steady cells",
                os.path.join(work, "banks", "hero-atlas.json"), banks, atlas_frames(hero, True), sprites=False),
    ]
    for each in cases:
        each.reader = reader
    return cases
