"""What a reader must report of a data file, worked out from the data file
(parsed here with Python's json) and the sheet's pixels (decoded with
Pillow), and the comparison with what it did report."""
import os

from PIL import Image


def frame_entries(data):
    """(name, entry) pairs in file order, for the hash and the array layout."""
    frames = data["frames"]
    if isinstance(frames, list):
        return [(e.get("filename"), e) for e in frames]
    return list(frames.items())


def sheet_rgba(path):
    return Image.open(path).convert("RGBA")


def crop_rgba(im, rect):
    return im.crop((rect["x"], rect["y"], rect["x"] + rect["w"], rect["y"] + rect["h"])).tobytes()


# Readers that keep colours premultiplied by their alpha: the browsers' 2D
# canvas and WebGL, and Qt's painter in tmxrasterizer. Godot's image data is
# straight and compared exactly.
PREMULTIPLIED = {"pixi", "phaser", "tiled"}


def pixel_mismatches(expected, got_hex, width, premultiplied=True, limit=5):
    """Where the decoded pixels differ from the sheet's. Where colours are
    kept premultiplied, a fully transparent pixel's colour is lost (only its
    alpha is compared) and a partly transparent one's may come back off by
    that rounding (up to 255 / (2 * alpha))."""
    got = bytes.fromhex(got_hex or "")
    if len(got) != len(expected):
        return [f"{len(got) // 4} pixels decoded, {len(expected) // 4} in the rectangle"]
    out = []
    for i in range(0, len(expected), 4):
        e, g = expected[i:i + 4], got[i:i + 4]
        a = e[3]
        if not premultiplied:
            bad = e != g
        elif a == 0:
            bad = g[3] != 0
        elif a == 255:
            bad = e != g
        else:
            slack = -(-255 // (2 * a))
            bad = g[3] != a or any(abs(e[c] - g[c]) > slack for c in range(3))
        if bad:
            p = i // 4
            out.append(f"pixel ({p % width}, {p // width}): sheet {tuple(e)}, reader {tuple(g)}")
            if len(out) == limit:
                out.append("…")
                break
    return out


def expected_frame(name, entry, reader):
    f = entry["frame"]
    trimmed = bool(entry.get("trimmed")) and "spriteSourceSize" in entry and "sourceSize" in entry
    if trimmed and reader == "godot":
        # An AtlasTexture holds a trim as its margin: a trim that moves and
        # grows nothing leaves none, as if the frame were not trimmed.
        sss, ss = entry["spriteSourceSize"], entry["sourceSize"]
        trimmed = (sss["x"], sss["y"], ss["w"], ss["h"]) != (0, 0, f["w"], f["h"])
    anchor = entry.get("anchor")
    if reader == "phaser" and anchor is None:
        anchor = entry.get("pivot")
    return {
        "name": name,
        "frame": {k: f[k] for k in ("x", "y", "w", "h")},
        "rotated": bool(entry.get("rotated", False)),
        "trimmed": trimmed,
        "spriteSourceSize": {k: entry["spriteSourceSize"][k] for k in ("x", "y", "w", "h")} if trimmed else None,
        "sourceSize": {k: entry["sourceSize"][k] for k in ("w", "h")} if trimmed else {"w": f["w"], "h": f["h"]},
        "anchor": anchor,
        # Only the Godot importer keeps a frame's own duration on the frame.
        "duration": entry.get("duration") if reader == "godot" else None,
    }


def tag_order(tag, count, expand_pingpong):
    order = list(range(tag.get("from", 0), tag.get("to", 0) + 1))
    order = [i for i in order if 0 <= i < count]
    direction = tag.get("direction", "forward")
    if direction == "reverse":
        order.reverse()
    elif direction == "pingpong" and expand_pingpong:
        order += order[-2:0:-1]
    return order


def expected_animations(data, reader):
    """PixiJS reads the top-level "animations"; Phaser and the Godot importer
    read meta.frameTags (frames by their index in the file). Phaser plays each
    frame for its "duration"; Godot 3's SpriteFrames has one speed for an
    animation, which the importer takes from its first frame (100 ms when
    none), and it lays a pingpong out as frames."""
    if reader == "pixi":
        return {name: {"frames": list(names), "durations": None, "pingpong": False}
                for name, names in data.get("animations", {}).items()}
    entries = frame_entries(data)
    out = {}
    for tag in data.get("meta", {}).get("frameTags", []):
        order = tag_order(tag, len(entries), reader == "godot")
        names = [entries[i][0] for i in order]
        if reader == "phaser":
            durations = [entries[i][1].get("duration") for i in order]
            pingpong = tag.get("direction") == "pingpong"
        else:
            first = entries[order[0]][1].get("duration", 100) if order else 100
            durations = [first] * len(order)
            pingpong = False
        out[tag["name"]] = {"frames": names, "durations": durations, "pingpong": pingpong}
    return out


def close(a, b):
    if isinstance(a, dict) and isinstance(b, dict):
        return a.keys() == b.keys() and all(close(a[k], b[k]) for k in a)
    if isinstance(a, list) and isinstance(b, list):
        return len(a) == len(b) and all(close(x, y) for x, y in zip(a, b))
    if isinstance(a, (int, float)) and isinstance(b, (int, float)) and not isinstance(a, bool):
        # Godot keeps an animation's speed in single precision.
        return abs(a - b) <= 1e-4 * max(1.0, abs(b))
    return a == b


def compare(report, data, sheet_path, reader):
    """Every way the reader's report differs from the data file and the
    sheet, as messages; none when it read the file as it must be read."""
    if not report.get("ok"):
        return [f"the reader could not load it: {report.get('error')}"] + \
               [f"  {n}" for n in report.get("notes", [])]
    problems = []
    im = sheet_rgba(sheet_path)
    image = report.get("image", {})
    if (image.get("w"), image.get("h")) != (im.width, im.height):
        problems.append(f"image {image}: the sheet is {im.width} x {im.height}")
    want = [(name, expected_frame(name, entry, reader)) for name, entry in frame_entries(data)]
    got = {f["name"]: f for f in report.get("frames", [])}
    got_names = [f["name"] for f in report.get("frames", [])]
    if got_names != [n for n, _ in want]:
        problems.append(f"frames {got_names}, the data file has {[n for n, _ in want]}")
    for name, exp in want:
        frame = got.get(name)
        if frame is None:
            continue
        for key, value in exp.items():
            if not close(frame.get(key), value):
                problems.append(f"{name}: {key} {frame.get(key)}, expected {value}")
        mism = pixel_mismatches(crop_rgba(im, exp["frame"]), frame.get("rgba"), exp["frame"]["w"],
                                reader in PREMULTIPLIED)
        problems += [f"{name}: {m}" for m in mism]
    anims = expected_animations(data, reader)
    if not close(report.get("animations"), anims):
        problems.append(f"animations {report.get('animations')}, expected {anims}")
    return problems


def points_at(data_path, data, sheet_path):
    """Whether meta.image, taken relative to the data file's folder, names
    the sheet."""
    image = data.get("meta", {}).get("image")
    if not isinstance(image, str):
        return False
    target = os.path.join(os.path.dirname(os.path.abspath(data_path)), image)
    return os.path.exists(target) and os.path.samefile(target, sheet_path)
