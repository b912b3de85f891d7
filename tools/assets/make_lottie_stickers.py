#!/usr/bin/env python3
"""Draws the eight quick-chat stickers as Lottie animations (vector faces).

Writes assets/Lottie/<name>.json: 256 x 256, 30 frames a second, 2 s loops
whose last frame meets the first. Run from the repository root:
    python3 tools/assets/make_lottie_stickers.py
"""
import json
import math
import os

W = H = 256
FPS = 30
FRAMES = 60
EASE = {"i": {"x": [0.42], "y": [1]}, "o": {"x": [0.58], "y": [0]}}


def rgb(hex_text, alpha=1.0):
    h = hex_text.lstrip("#")
    return [int(h[i:i + 2], 16) / 255 for i in (0, 2, 4)] + [alpha]


def static(value):
    return {"a": 0, "k": value}


def anim(keys):
    """keys: list of (frame, value); values are lists. Loops close themselves."""
    out = []
    for i, (t, v) in enumerate(keys):
        k = {"t": t, "s": v if isinstance(v, list) else [v]}
        if i + 1 < len(keys):
            k.update(json.loads(json.dumps(EASE)))
            n = len(k["s"])
            k["i"] = {"x": [0.42] * n, "y": [1] * n}
            k["o"] = {"x": [0.58] * n, "y": [0] * n}
        out.append(k)
    return {"a": 1, "k": out}


def transform(p=(0, 0), s=(100, 100), r=0, o=100, a=(0, 0)):
    def val(v):
        return v if isinstance(v, dict) else static(list(v) if isinstance(v, tuple) else v)
    return {"ty": "tr", "p": val(p), "a": val(a), "s": val(s), "r": val(r), "o": val(o),
            "sk": static(0), "sa": static(0)}


def fill(color):
    return {"ty": "fl", "c": static(color), "o": static(100), "r": 1}


def stroke(color, width, cap=2):
    return {"ty": "st", "c": static(color), "o": static(100), "w": static(width), "lc": cap, "lj": 2}


def ellipse(cx, cy, w, h):
    size = w if isinstance(w, dict) else static([w, h])
    return {"ty": "el", "p": static([cx, cy]), "s": size, "d": 1}


def rect(cx, cy, w, h, r=0):
    return {"ty": "rc", "p": static([cx, cy]), "s": static([w, h]), "r": static(r), "d": 1}


def path(points, closed=False, tangents=None):
    """points: list of (x, y); tangents: list of ((ix, iy), (ox, oy)) or None (straight)."""
    n = len(points)
    ins = [list(t[0]) for t in tangents] if tangents else [[0, 0]] * n
    outs = [list(t[1]) for t in tangents] if tangents else [[0, 0]] * n
    return {"ty": "sh", "ks": static({"c": closed, "v": [list(p) for p in points], "i": ins, "o": outs})}


def curve(x0, y0, x1, y1, bend):
    """A two-point arc: `bend` moves the middle down (positive) or up."""
    dx = (x1 - x0) / 3
    return path([(x0, y0), (x1, y1)], tangents=[((0, 0), (dx, bend)), ((-dx, bend), (0, 0))])


def group(items, tr=None, name="g"):
    return {"ty": "gr", "nm": name, "it": items + [tr or transform()]}


def layer(name, shapes, ks=None, index=1):
    """`shapes` are listed bottom first; Lottie draws the first item on top."""
    ks = ks or {}
    return {
        "ddd": 0, "ind": index, "ty": 4, "nm": name, "sr": 1, "ip": 0, "op": FRAMES, "st": 0, "bm": 0,
        "ks": {
            "o": ks.get("o", static(100)), "r": ks.get("r", static(0)),
            "p": ks.get("p", static([128, 128, 0])), "a": ks.get("a", static([0, 0, 0])),
            "s": ks.get("s", static([100, 100, 100])),
        },
        "shapes": list(reversed(shapes)),
    }


def face_shapes(base="#FFC83D", shade="#F29E1F", outline="#8A4B12"):
    return [
        group([ellipse(0, 6, 212, 212), fill(rgb(shade))], name="shade"),
        group([ellipse(0, 0, 208, 208), fill(rgb(base)), stroke(rgb(outline), 6)], name="face"),
        group([ellipse(-44, -58, 60, 30), fill(rgb("#FFFFFF", 0.35))], name="shine"),
    ]


def eyes(y=-18, blink=True, dx=40, w=22, h=30, color="#4A2A0C"):
    scale = anim([(0, [100, 100]), (40, [100, 100]), (44, [100, 8]), (48, [100, 100]), (FRAMES, [100, 100])]) \
        if blink else static([100, 100])
    return [group([ellipse(0, 0, w, h), fill(rgb(color))], transform(p=(x, y), s=scale), name="eye")
            for x in (-dx, dx)]


def cheeks(alpha=0.45):
    return [group([ellipse(x, 28, 34, 18), fill(rgb("#FF7A7A", alpha))], name="cheek") for x in (-64, 64)]


def bob(amount=8, period=FRAMES):
    half = period // 2
    return anim([(0, [128, 128, 0]), (half, [128, 128 - amount, 0]), (period, [128, 128, 0])])


def write(name, layers):
    doc = {"v": "5.5.2", "fr": FPS, "ip": 0, "op": FRAMES, "w": W, "h": H, "nm": name, "ddd": 0,
           "assets": [], "layers": []}
    for i, l in enumerate(layers, start=1):
        l["ind"] = i
        doc["layers"].append(l)
    out = os.path.join("assets", "Lottie", name + ".json")
    with open(out, "w", encoding="utf-8") as f:
        json.dump(doc, f, separators=(",", ":"))
        f.write("\n")


def rooter():
    # A cheering face waving a pennant.
    wave = anim([(0, -12), (15, 14), (30, -12), (45, 14), (FRAMES, -12)])
    pennant = layer("pennant", [
        group([rect(0, -40, 8, 110, 4), fill(rgb("#6D4724"))], name="stick"),
        group([path([(4, -95), (78, -72), (4, -48)], closed=True), fill(rgb("#D9362B")),
               stroke(rgb("#7A1D14"), 4)], name="flag"),
    ], {"p": static([200, 170, 0]), "r": wave})
    mouth = group([path([(-52, 22), (52, 22), (0, 78)], closed=True,
                        tangents=[((0, 0), (0, 0)), ((0, 0), (0, 40)), ((40, 0), (-40, 0))]),
                   fill(rgb("#7A2E10")), stroke(rgb("#4A1A08"), 5)], name="mouth")
    face = layer("face", face_shapes() + eyes(y=-24, blink=False, h=22) + [mouth] + cheeks(),
                 {"p": anim([(0, [120, 134, 0]), (15, [120, 120, 0]), (30, [120, 134, 0]), (45, [120, 120, 0]),
                             (FRAMES, [120, 134, 0])]),
                  "s": static([88, 88, 100])})
    write("Rooter", [pennant, face])


def crying():
    # Two streams of tears, the second pair half a loop after the first.
    streams = []
    for x in (-40, 40):
        for start in (0, 30):
            streams.append(layer("tear", [group([ellipse(0, 0, 18, 26), fill(rgb("#4FB3F6")),
                                                 stroke(rgb("#1D6FA8"), 3)])],
                                 {"p": anim([(start, [128 + x, 128, 0]), (start + 30, [128 + x, 232, 0])]),
                                  "o": anim([(start, 100), (start + 22, 100), (start + 30, 0)])}))
    brows = [group([curve(-62, -54, -22, -64, 0), stroke(rgb("#4A2A0C"), 7)]),
             group([curve(22, -64, 62, -54, 0), stroke(rgb("#4A2A0C"), 7)])]
    mouth = group([curve(-34, 58, 34, 58, -26), stroke(rgb("#4A2A0C"), 8)], name="mouth")
    face = layer("face", face_shapes(base="#FFD35C") + brows + eyes(y=-14, blink=False, h=12, w=30) + [mouth],
                 {"p": bob(4)})
    write("crying", streams + [face])


def kissing():
    heart = [group([path([(0, 18), (-22, -4), (0, -14), (22, -4)], closed=True,
                         tangents=[((12, 8), (-12, -8)), ((0, 14), (0, -16)), ((-10, -12), (10, -12)),
                                   ((0, -16), (0, 14))]),
                    fill(rgb("#F0466B")), stroke(rgb("#9C1B3A"), 3)])]
    hearts = layer("heart", heart, {
        "p": anim([(0, [178, 150, 0]), (FRAMES, [214, 40, 0])]),
        "s": anim([(0, [40, 40, 100]), (20, [110, 110, 100]), (FRAMES, [90, 90, 100])]),
        "o": anim([(0, 0), (8, 100), (48, 100), (FRAMES, 0)])})
    lips = group([ellipse(0, 0, 26, 30), fill(rgb("#C2325A")), stroke(rgb("#7A1232"), 4)],
                 transform(p=(12, 44), s=anim([(0, [100, 100]), (15, [80, 120]), (30, [100, 100]),
                                               (45, [80, 120]), (FRAMES, [100, 100])])), name="lips")
    closed_eyes = [group([curve(-58, -20, -22, -20, 12), stroke(rgb("#4A2A0C"), 7)]),
                   group([ellipse(40, -18, 22, 30), fill(rgb("#4A2A0C"))])]
    face = layer("face", face_shapes() + closed_eyes + [lips] + cheeks(0.6), {"p": bob(5)})
    write("kissing", [hearts, face])


def rage():
    steam = []
    for x, start in ((-70, 0), (70, 20)):
        steam.append(layer("steam", [group([ellipse(0, 0, 30, 30), fill(rgb("#F2F2F2", 0.9))])], {
            "p": anim([(start, [128 + x, 60, 0]), (start + 40, [128 + x * 1.4, 0, 0])]),
            "s": anim([(start, [40, 40, 100]), (start + 40, [140, 140, 100])]),
            "o": anim([(start, 100), (start + 40, 0)])}))
    brows = [group([path([(-70, -62), (-20, -40)]), stroke(rgb("#3A0A06"), 10)]),
             group([path([(20, -40), (70, -62)]), stroke(rgb("#3A0A06"), 10)])]
    mouth = group([rect(0, 52, 76, 22, 8), fill(rgb("#FFFFFF")), stroke(rgb("#3A0A06"), 6)], name="teeth")
    shake = anim([(i * 4, [128 + (4 if i % 2 else -4), 130, 0]) for i in range(FRAMES // 4)] +
                 [(FRAMES, [124, 130, 0])])
    pulse = anim([(0, [100, 100, 100]), (15, [105, 105, 100]), (30, [100, 100, 100]), (45, [105, 105, 100]),
                  (FRAMES, [100, 100, 100])])
    face = layer("face", face_shapes(base="#F0553A", shade="#B52A1A", outline="#6E1208") + brows +
                 eyes(y=-14, blink=False, h=18, color="#3A0A06") + [mouth], {"p": shake, "s": pulse})
    write("rage", steam + [face])


def screaming():
    hands = []
    for side in (-1, 1):
        hands.append(layer("hand", [group([ellipse(0, 0, 44, 70), fill(rgb("#FFC83D")),
                                           stroke(rgb("#8A4B12"), 5)])],
                           {"p": anim([(0, [128 + side * 96, 170, 0]), (30, [128 + side * 90, 160, 0]),
                                       (FRAMES, [128 + side * 96, 170, 0])]),
                            "r": static(side * -12)}))
    mouth = group([ellipse(0, 0, 44, 70), fill(rgb("#5A1A0A")), stroke(rgb("#3A0A06"), 5)],
                  transform(p=(0, 50), s=anim([(0, [90, 80]), (15, [110, 115]), (30, [90, 80]), (45, [110, 115]),
                                               (FRAMES, [90, 80])])), name="mouth")
    eye_rings = [group([ellipse(x, -28, 44, 50), fill(rgb("#FFFFFF")), stroke(rgb("#3A2A1C"), 5)]) for x in (-42, 42)]
    pupils = [group([ellipse(x, -26, 12, 12), fill(rgb("#3A2A1C"))]) for x in (-42, 42)]
    tremble = anim([(i * 3, [128 + (2 if i % 2 else -2), 120, 0]) for i in range(FRAMES // 3)] +
                   [(FRAMES, [126, 120, 0])])
    face = layer("face", face_shapes(base="#DDE8F5", shade="#9FB3CF", outline="#3F5575") + eye_rings + pupils + [mouth],
                 {"p": tremble})
    write("screaming", hands + [face])


def smile():
    mouth = group([curve(-56, 28, 56, 28, 44), stroke(rgb("#4A2A0C"), 9)], name="mouth")
    face = layer("face", face_shapes() + eyes() + [mouth] + cheeks(),
                 {"p": bob(6), "r": anim([(0, -4), (30, 4), (FRAMES, -4)])})
    write("smile", [face])


def thinking():
    dots = []
    for i in range(3):
        start = i * 10
        dots.append(layer("dot", [group([ellipse(0, 0, 16, 16), fill(rgb("#F5F0E8")),
                                         stroke(rgb("#6D4724"), 3)])],
                          {"p": static([168 + i * 24, 40 - i * 8, 0]),
                           "o": anim([(0, 0), (start + 8, 0), (start + 14, 100), (48, 100), (54, 0), (FRAMES, 0)])}))
    hand = layer("hand", [group([ellipse(0, 0, 64, 40), fill(rgb("#FFC83D")), stroke(rgb("#8A4B12"), 5)]),
                          group([rect(-8, -34, 16, 44, 8), fill(rgb("#FFC83D")), stroke(rgb("#8A4B12"), 5)])],
                 {"p": anim([(0, [150, 214, 0]), (30, [150, 208, 0]), (FRAMES, [150, 214, 0])]),
                  "r": static(-18)})
    look = anim([(0, [0, 0]), (20, [10, -8]), (40, [10, -8]), (FRAMES, [0, 0])])
    pupils = [group([ellipse(x, -18, 20, 26), fill(rgb("#4A2A0C"))], transform(p=look)) for x in (-40, 40)]
    brow = group([curve(20, -62, 64, -58, -12), stroke(rgb("#4A2A0C"), 7)])
    mouth = group([path([(-30, 52), (30, 44)]), stroke(rgb("#4A2A0C"), 8)], name="mouth")
    face = layer("face", face_shapes() + [brow] + pupils + [mouth], {"p": static([120, 124, 0]),
                                                                     "s": static([86, 86, 100])})
    write("thinking", dots + [hand, face])


def zipper():
    teeth = []
    for i in range(-4, 5):
        teeth.append(group([rect(i * 12, 40 + (3 if i % 2 else -3), 8, 8, 1), fill(rgb("#9AA3AD"))]))
    track = group([path([(-60, 40), (60, 40)]), stroke(rgb("#5B6570"), 5)])
    slider = group([rect(0, 0, 16, 22, 4), fill(rgb("#C9CED4")), stroke(rgb("#4A525B"), 3),
                    ],
                   transform(p=anim([(0, [-56, 40]), (30, [56, 40]), (FRAMES, [-56, 40])])), name="slider")
    pull = group([ellipse(0, 18, 10, 16), stroke(rgb("#4A525B"), 3)],
                 transform(p=anim([(0, [-56, 40]), (30, [56, 40]), (FRAMES, [-56, 40])])), name="pull")
    face = layer("face", face_shapes() + eyes(y=-22, blink=True) + [track] + teeth + [slider, pull],
                 {"p": bob(4)})
    write("zipper-face", [face])


def main():
    os.makedirs(os.path.join("assets", "Lottie"), exist_ok=True)
    for make in (rooter, crying, kissing, rage, screaming, smile, thinking, zipper):
        make()


if __name__ == "__main__":
    main()
