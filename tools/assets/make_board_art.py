#!/usr/bin/python3
"""Draws the board skins, board backgrounds and piece image sets.

Everything is procedural (numpy noise, cellular patterns, height-map
shading); the only outside input is the character outlines of the Debian
fonts AR PL UKai and LXGW WenKai. Sizes and grid corners follow the skin and
piece set catalogue in src/board/piece_sets.cpp.

  make_board_art.py [assets-dir] [--only boards|pieces|backgrounds] [--id ID]
"""
import argparse
import math
import os

import numpy as np
from PIL import Image, ImageDraw, ImageFont
from scipy.ndimage import gaussian_filter
from scipy.spatial import cKDTree

UKAI = ("/usr/share/fonts/truetype/arphic/ukai.ttc", 3)  # AR PL UKai TW
WENKAI = ("/usr/share/fonts/truetype/lxgw-wenkai/LXGWWenKai-Bold.ttf", 0)

RED_CHARS = {"k": "帥", "a": "仕", "b": "相", "n": "傌", "r": "俥", "c": "炮", "p": "兵"}
BLACK_CHARS = {"k": "將", "a": "士", "b": "象", "n": "馬", "r": "車", "c": "砲", "p": "卒"}


# ---------------------------------------------------------------- noise ---

def value_noise(h, w, cells_y, cells_x, rng):
    grid = rng.random((max(2, int(cells_y)) + 3, max(2, int(cells_x)) + 3)).astype(np.float32)
    img = Image.fromarray(grid, mode="F").resize((w + 2 * (w // max(1, int(cells_x))), h + 2 * (h // max(1, int(cells_y)))),
                                                   Image.BICUBIC)
    arr = np.asarray(img)
    oy = (arr.shape[0] - h) // 2
    ox = (arr.shape[1] - w) // 2
    return arr[oy:oy + h, ox:ox + w]


def fbm(h, w, scale, rng, octaves=5, persistence=0.5, aspect=(1.0, 1.0)):
    """Fractal noise in 0..1; scale is the size of the largest feature in px."""
    total = np.zeros((h, w), np.float32)
    amp, norm = 1.0, 0.0
    cells = 1.0 / scale
    for _ in range(octaves):
        total += amp * value_noise(h, w, h * cells * aspect[0], w * cells * aspect[1], rng)
        norm += amp
        amp *= persistence
        cells *= 2.0
    total /= norm
    lo, hi = np.percentile(total, 1), np.percentile(total, 99)
    return np.clip((total - lo) / max(1e-6, hi - lo), 0, 1)


def cellular(h, w, count, rng):
    """Distance to the nearest and second nearest of `count` random points, and the cell id."""
    pts = rng.random((count, 2)) * [h, w]
    # Tile the points so cells wrap cleanly at the borders.
    tiles = np.concatenate([pts + [dy * h, dx * w] for dy in (-1, 0, 1) for dx in (-1, 0, 1)])
    tree = cKDTree(tiles)
    yy, xx = np.mgrid[0:h, 0:w]
    d, idx = tree.query(np.stack([yy.ravel(), xx.ravel()], 1), k=2)
    d1 = d[:, 0].reshape(h, w)
    d2 = d[:, 1].reshape(h, w)
    cell = (idx[:, 0] % count).reshape(h, w)
    return d1, d2, cell


def lerp(a, b, t):
    a = np.asarray(a, np.float32)
    b = np.asarray(b, np.float32)
    return a + (b - a) * t[..., None]


def hexc(s):
    s = s.lstrip("#")
    return np.array([int(s[i:i + 2], 16) / 255.0 for i in (0, 2, 4)], np.float32)


def ramp(t, stops):
    """Colour ramp: stops is a list of (position, '#rrggbb')."""
    out = np.zeros(t.shape + (3,), np.float32)
    pos = [p for p, _ in stops]
    cols = [hexc(c) for _, c in stops]
    for ch in range(3):
        out[..., ch] = np.interp(t, pos, [c[ch] for c in cols])
    return out


def shade(height, strength=1.0, light=(-0.55, -0.65, 0.52)):
    """Lambert shading of a height map, 1.0 = flat."""
    gy, gx = np.gradient(height)
    nx, ny, nz = -gx * strength, -gy * strength, np.ones_like(height)
    n = np.sqrt(nx * nx + ny * ny + nz * nz)
    lx, ly, lz = light
    ln = math.sqrt(lx * lx + ly * ly + lz * lz)
    flat = lz / ln
    return (nx * lx + ny * ly + nz * lz) / (n * ln) / flat


def specular(height, strength=1.0, power=30, light=(-0.55, -0.65, 0.52)):
    gy, gx = np.gradient(height)
    nx, ny, nz = -gx * strength, -gy * strength, np.ones_like(height)
    n = np.sqrt(nx * nx + ny * ny + nz * nz)
    lx, ly, lz = np.array(light) / np.linalg.norm(light)
    hx, hy, hz = lx, ly, lz + 1.0
    hn = math.sqrt(hx * hx + hy * hy + hz * hz)
    d = np.clip((nx * hx + ny * hy + nz * hz) / (n * hn), 0, 1)
    return d ** power


# ------------------------------------------------------------- materials ---

def wood(h, w, rng, light, dark, rings=18.0, warp=0.9, fiber=0.35, knots=2, vertical=True):
    if not vertical:
        col, height = wood(w, h, rng, light, dark, rings, warp, fiber, knots, True)
        return np.transpose(col, (1, 0, 2)), height.T
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float32)
    big = fbm(h, w, max(h, w) * 0.6, rng, 4)
    mid = fbm(h, w, max(h, w) * 0.15, rng, 4)
    t = xx / w * rings + (big - 0.5) * warp * 1.6 + (mid - 0.5) * 0.35 + yy / h * rng.uniform(-0.6, 0.6)
    # Knots: local swirls pull the rings around a centre.
    for _ in range(knots):
        ky, kx = rng.random() * h, rng.random() * w
        r = rng.uniform(0.03, 0.07) * w
        d = np.sqrt((yy - ky) ** 2 * 0.25 + (xx - kx) ** 2)
        t += 1.2 * np.exp(-(d / r) ** 2)
    ring = t - np.floor(t)
    ring = np.where(ring < 0.78, ring / 0.78, (1 - ring) / 0.22)  # slow early wood, sharp late wood
    ring = ring ** 1.6
    fib = value_noise(h, w, h / 90.0, w / 1.6, rng)
    fib2 = value_noise(h, w, h / 25.0, w / 3.0, rng)
    tone = np.clip(0.62 * ring + fiber * (fib - 0.5) + 0.18 * (fib2 - 0.5) + 0.25 * (big - 0.5), 0, 1)
    col = lerp(light, dark, tone)
    height = -tone * 0.6 + (fib - 0.5) * 0.5
    return col, height


def stone_veins(h, w, rng, base, vein, mottle_a, mottle_b, vein_count=3, vein_width=0.035, mottle=0.5):
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float32)
    turb = fbm(h, w, max(h, w) * 0.35, rng, 6)
    turb2 = fbm(h, w, max(h, w) * 0.12, rng, 5)
    m = fbm(h, w, max(h, w) * 0.25, rng, 6)
    col = lerp(lerp(base, mottle_a, m * mottle), mottle_b, np.clip(turb2 - 0.55, 0, 1) * mottle)
    veins = np.zeros((h, w), np.float32)
    for i in range(vein_count):
        ang = rng.uniform(-0.9, 0.9) + math.pi / 4
        f = rng.uniform(1.2, 2.6) / max(h, w)
        phase = (xx * math.cos(ang) + yy * math.sin(ang)) * f * math.pi * 2
        v = np.abs(np.sin(phase + turb * rng.uniform(5, 9) + turb2 * 2.0))
        veins = np.maximum(veins, np.clip(1 - v / (vein_width * rng.uniform(0.6, 1.4)), 0, 1) ** 1.5 * rng.uniform(0.5, 1.0))
    fine = value_noise(h, w, h / 3.0, w / 3.0, rng)
    col = lerp(col, vein, veins * 0.85)
    col = col * (1 + (fine[..., None] - 0.5) * 0.05)
    return col, veins * -0.3 + fine * 0.1


def jade(h, w, rng, deep, pale, fleck):
    cloud = fbm(h, w, max(h, w) * 0.3, rng, 6, 0.55)
    wisps = fbm(h, w, max(h, w) * 0.08, rng, 5, 0.6, aspect=(0.5, 1.5))
    col = lerp(deep, pale, np.clip(cloud * 0.85 + (wisps - 0.5) * 0.35, 0, 1))
    # Milky inclusions and dark flecks typical of nephrite.
    inc = np.clip((fbm(h, w, max(h, w) * 0.05, rng, 4) - 0.72) * 4, 0, 1)
    col = lerp(col, np.clip(pale * 1.08, 0, 1), inc * 0.5)
    fl = np.clip((value_noise(h, w, h / 9.0, w / 9.0, rng) - 0.955) * 14, 0, 1)
    col = lerp(col, fleck, fl * 0.45)
    glow = gaussian_filter(cloud, 8)
    col = col * (0.92 + 0.16 * glow[..., None])
    return np.clip(col, 0, 1), cloud * 0.15


def crystal(h, w, rng, dark, light, count=160):
    d1, d2, cell = cellular(h, w, count, rng)
    tone = rng.random(count)[cell]
    edge = np.clip((d2 - d1) / 6.0, 0, 1)
    cloud = fbm(h, w, max(h, w) * 0.3, rng, 5)
    t = np.clip(0.35 * tone + 0.65 * cloud, 0, 1)
    col = lerp(dark, light, t)
    # Bright facet edges and a sheen inside each facet.
    col = lerp(col, np.clip(light * 1.15, 0, 1), (1 - edge) * 0.12)
    sheen = (d1 / (d2 + 1e-3))
    col = col * (0.85 + 0.25 * sheen[..., None])
    return np.clip(col, 0, 1), tone * 0.8 + (1 - edge) * 0.4


def slate(h, w, rng, base, light):
    strata = value_noise(h, w, h / 9.0, w / 45.0, rng)
    strata2 = value_noise(h, w, h / 30.0, w / 120.0, rng)
    m = fbm(h, w, max(h, w) * 0.18, rng, 7, 0.6)
    grain = value_noise(h, w, h / 1.5, w / 1.5, rng)
    t = np.clip(0.15 * strata + 0.15 * strata2 + 0.55 * m + 0.15 * grain, 0, 1)
    col = lerp(base, light, t)
    # Cleavage steps catch the light.
    steps = np.clip((strata - 0.8) * 5, 0, 1)
    col = lerp(col, np.clip(light * 1.2, 0, 1), steps * 0.25)
    return col, strata * 0.6 + grain * 0.2


def metal(h, w, rng, base, light, patina=None, patina_amount=0.0):
    brush = value_noise(h, w, h / 1.2, w / 260.0, rng)
    brush2 = value_noise(h, w, h / 4.0, w / 600.0, rng)
    m = fbm(h, w, max(h, w) * 0.3, rng, 5)
    t = np.clip(0.45 * brush + 0.25 * brush2 + 0.3 * m, 0, 1)
    col = lerp(base, light, t)
    if patina is not None:
        p = fbm(h, w, max(h, w) * 0.05, rng, 6, 0.65)
        p = np.clip((p - (1 - patina_amount)) * 5, 0, 1)
        pit = np.clip((value_noise(h, w, h / 5.0, w / 5.0, rng) - 0.7) * 3, 0, 1)
        col = lerp(col, patina, np.clip(p * 0.55 + pit * p * 0.2, 0, 1))
    return col, brush * 0.3


def paper(h, w, rng, base, fibre, stain):
    m = fbm(h, w, max(h, w) * 0.2, rng, 6)
    fib = value_noise(h, w, h / 2.0, w / 2.0, rng)
    fib_long = np.maximum(value_noise(h, w, h / 40.0, w / 1.5, rng), value_noise(h, w, h / 1.5, w / 40.0, rng))
    col = lerp(base, fibre, np.clip((fib_long - 0.6) * 2.5, 0, 1) * 0.5 + (fib - 0.5) * 0.1)
    col = lerp(col, stain, np.clip((m - 0.55) * 1.4, 0, 1) * 0.6)
    return np.clip(col, 0, 1), fib * 0.2 + fib_long * 0.15


def clay(h, w, rng, base, dark, speck_col, speck=0.9):
    m = fbm(h, w, max(h, w) * 0.25, rng, 6)
    fine = value_noise(h, w, h / 2.0, w / 2.0, rng)
    col = lerp(base, dark, np.clip(m * 0.7 + (fine - 0.5) * 0.25, 0, 1))
    sp = np.clip((value_noise(h, w, h / 3.0, w / 3.0, rng) - speck) * 12, 0, 1)
    col = lerp(col, speck_col, sp * 0.7)
    return col, fine * 0.35 + m * 0.2 - sp * 0.3


def leather(h, w, rng, base, dark, cells=None):
    count = cells or max(40, int(h * w / 70.0))
    d1, d2, cell = cellular(h, w, count, rng)
    pebble = np.clip((d2 - d1) / 3.0, 0, 1) ** 0.5
    m = fbm(h, w, max(h, w) * 0.4, rng, 5)
    tone = rng.random(count)[cell] * 0.15
    col = lerp(base, dark, np.clip((1 - pebble) * 0.55 + m * 0.35 + tone, 0, 1))
    return col, pebble * 1.2


def scifi(h, w, rng, base, glow):
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float32)
    m = fbm(h, w, max(h, w) * 0.3, rng, 5)
    col = lerp(base, np.clip(base * 1.8, 0, 1), m * 0.6)
    # Faint hexagonal plating.
    s = max(h, w) / 28.0
    q = (xx * 2 / 3) / s
    r = (-xx / 3 + math.sqrt(3) / 3 * yy) / s
    cx, cz = np.round(q), np.round(r)
    dist = np.maximum(np.abs(q - cx), np.maximum(np.abs(r - cz), np.abs((q + r) - (cx + cz))))
    plate = np.clip((dist - 0.42) * 20, 0, 1)
    col = lerp(col, glow, plate * 0.12)
    scan = (np.sin(yy / 2.0) * 0.5 + 0.5) * 0.03
    col = col * (1 + scan[..., None])
    return np.clip(col, 0, 1), plate * 0.1


# -------------------------------------------------------------- drawing ---

def to_image(rgb, alpha=None):
    rgb8 = (np.clip(rgb, 0, 1) * 255 + 0.5).astype(np.uint8)
    if alpha is None:
        return Image.fromarray(rgb8, "RGB")
    a8 = (np.clip(alpha, 0, 1) * 255 + 0.5).astype(np.uint8)
    return Image.fromarray(np.dstack([rgb8, a8]), "RGBA")


def font(spec, size):
    return ImageFont.truetype(spec[0], int(size), index=spec[1])


class Board:
    """Grid points by bilinear interpolation of the skin's four corners."""

    def __init__(self, size, tl, tr, bl, br):
        self.w, self.h = size
        self.tl, self.tr, self.bl, self.br = map(np.array, (tl, tr, bl, br))

    def pt(self, col, row):
        u, v = col / 8.0, row / 9.0
        p = (self.tl * (1 - u) * (1 - v) + self.tr * u * (1 - v) + self.bl * (1 - u) * v + self.br * u * v)
        return float(p[0]), float(p[1])

    @property
    def cell(self):
        return (self.tr[0] - self.tl[0]) / 8.0


def grid_mask(board, ss, line_w, frame_gap, frame_w, river_text=True, text_font=UKAI):
    """Antialiased masks of the lines (L) and of the river text, supersampled by ss."""
    W, H = board.w * ss, board.h * ss
    img = Image.new("L", (W, H), 0)
    d = ImageDraw.Draw(img)
    P = lambda c, r: tuple(v * ss for v in board.pt(c, r))
    lw = max(1, int(round(line_w * ss)))
    # Lattice.
    for r in range(10):
        d.line([P(0, r), P(8, r)], fill=255, width=lw)
    for c in range(9):
        if c in (0, 8):
            d.line([P(c, 0), P(c, 9)], fill=255, width=lw)
        else:
            d.line([P(c, 0), P(c, 4)], fill=255, width=lw)
            d.line([P(c, 5), P(c, 9)], fill=255, width=lw)
    for r0 in (0, 7):
        d.line([P(3, r0), P(5, r0 + 2)], fill=255, width=lw)
        d.line([P(5, r0), P(3, r0 + 2)], fill=255, width=lw)
    # Border a little outside the lattice, thicker.
    g = frame_gap * board.cell * ss
    x0, y0 = P(0, 0)
    x1, y1 = P(8, 9)
    d.rectangle([x0 - g, y0 - g, x1 + g, y1 + g], outline=255, width=max(1, int(frame_w * ss)))
    # Position marks: L corners around cannon and soldier points.
    arm = 0.15 * board.cell * ss
    gap = 0.09 * board.cell * ss
    marks = [(2, 1), (2, 7), (7, 1), (7, 7)] + [(r, c) for r in (3, 6) for c in (0, 2, 4, 6, 8)]
    for r, c in marks:
        x, y = P(c, r)
        for sx in (-1, 1):
            if (c == 0 and sx < 0) or (c == 8 and sx > 0):
                continue
            for sy in (-1, 1):
                vx, vy = x + sx * gap, y + sy * gap
                d.line([(vx + sx * arm, vy), (vx, vy), (vx, vy + sy * arm)], fill=255, width=lw, joint="curve")
    text = Image.new("L", (W, H), 0)
    if river_text:
        td = ImageDraw.Draw(text)
        size = board.cell * 0.62 * ss
        f = font(text_font, size)
        ry = (P(0, 4)[1] + P(0, 5)[1]) / 2
        for chars, c0 in (("楚河", 1.5), ("漢界", 5.5)):
            for i, ch in enumerate(chars):
                cx = P(c0 + i * 1.0, 4)[0]
                td.text((cx, ry), ch, font=f, fill=255, anchor="mm")
    down = lambda im: np.asarray(im.resize((board.w, board.h), Image.LANCZOS), np.float32) / 255.0
    return down(img), down(text)


def compose_board(rgb, height, board, ink, ink_alpha=0.85, engrave=True, highlight=0.35, line_w=3.2,
                  frame_w=5.0, text_alpha=0.7, glow=None, text_font=UKAI, border=None, vignette=0.28):
    h, w = rgb.shape[:2]
    lines, text = grid_mask(board, 2, line_w, 0.16, frame_w, text_font=text_font)
    rgb = rgb.copy()
    # Broad light falloff so the slab does not look flat.
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float32)
    cy, cx = h * 0.45, w * 0.42
    fall = 1 - vignette * (((yy - cy) / h) ** 2 + ((xx - cx) / w) ** 2) * 2.2
    rgb *= fall[..., None]
    if height is not None:
        rgb *= np.clip(shade(gaussian_filter(height, 1.0), 1.5), 0.75, 1.25)[..., None]
    if border is not None:
        # A raised rim around the playing field, lit like the rest of the slab.
        edge = np.minimum(np.minimum(xx, w - 1 - xx), np.minimum(yy, h - 1 - yy))
        rim = np.clip(edge / border, 0, 1)
        bevel = gaussian_filter(np.sqrt(1 - (1 - rim) ** 2) * border * 0.12, 2.0)
        inner = gaussian_filter((edge > border).astype(np.float32), 3.0)
        rgb *= np.clip(shade(bevel, 1.0), 0.7, 1.3)[..., None]
        rgb *= (1 - 0.1 * (1 - rim))[..., None] * (0.94 + 0.06 * inner)[..., None]
    marks = np.clip(lines + text * text_alpha, 0, 1)
    if glow is not None:
        g = gaussian_filter(marks, 4) * 1.6 + gaussian_filter(marks, 12) * 1.2
        rgb = 1 - (1 - rgb) * (1 - np.clip(g, 0, 1)[..., None] * glow)
    if engrave:
        # Carved lines: a light lip below right, a dark cut above left.
        hl = np.roll(np.roll(marks, 1, 0), 1, 1)
        rgb = rgb + (1 - rgb) * (np.clip(hl - marks, 0, 1) * highlight)[..., None]
    rgb = lerp(rgb.reshape(-1, 3), np.tile(ink, (h * w, 1)), (marks * ink_alpha).ravel()).reshape(h, w, 3)
    return np.clip(rgb, 0, 1)


SKINS = {
    # id: (size, tl, tr, bl, br)
    "board1": ((1053, 1087), (77, 74), (978, 74), (76, 1020), (977, 1021)),
    "board2": ((1062, 1091), (83, 70), (982, 68), (81, 1024), (980, 1023)),
    "board3": ((1052, 1100), (75, 75), (980, 76), (76, 1036), (978, 1034)),
    "board4": ((1060, 1114), (87, 84), (974, 83), (88, 1034), (974, 1036)),
    "board5": ((1052, 1103), (78, 74), (972, 76), (80, 1035), (972, 1036)),
    "board6": ((1020, 1066), (82, 75), (933, 75), (86, 995), (934, 996)),
    "board7": ((1055, 1108), (77, 76), (977, 76), (76, 1036), (977, 1034)),
    "board8": ((997, 1033), (72, 59), (921, 59), (68, 951), (923, 950)),
    "board9": ((1034, 1067), (76, 70), (956, 71), (74, 994), (958, 994)),
    "board10": ((1045, 1081), (80, 74), (965, 74), (78, 1018), (967, 1017)),
    "board11": ((1208, 1202), (128, 80), (1079, 82), (124, 1114), (1081, 1117)),
    "board12": ((1033, 1043), (100, 65), (925, 65), (100, 975), (925, 975)),
    "sample_board": ((1880, 2080), (140, 140), (1740, 140), (140, 1940), (1740, 1940)),
}


def draw_skin(skin_id, rng):
    size, tl, tr, bl, br = SKINS[skin_id]
    w, h = size
    b = Board(size, tl, tr, bl, br)
    if skin_id == "board1":  # Amethyst
        rgb, ht = crystal(h, w, rng, hexc("#4a2a6e"), hexc("#9d7cc8"), 140)
        return compose_board(rgb, ht, b, hexc("#f3e6ff"), 0.8, highlight=0.0, glow=0.25, border=40)
    if skin_id == "board2":  # Rosewood
        rgb, ht = wood(h, w, rng, hexc("#9a4a2c"), hexc("#4a1a10"), rings=14, knots=2, vertical=False)
        return compose_board(rgb, ht, b, hexc("#f0c98a"), 0.78, highlight=0.0, border=42)
    if skin_id == "board3":  # White marble
        rgb, ht = stone_veins(h, w, rng, hexc("#f4f1ea"), hexc("#8f8b86"), hexc("#e6e1d6"), hexc("#d9d3c8"), 4, 0.03)
        return compose_board(rgb, ht, b, hexc("#4a4440"), 0.78, highlight=0.5, border=40)
    if skin_id == "board4":  # Celadon jade
        rgb, ht = jade(h, w, rng, hexc("#6ea887"), hexc("#dcefd9"), hexc("#3d5e4b"))
        return compose_board(rgb, ht, b, hexc("#2f5a44"), 0.82, highlight=0.55, border=44)
    if skin_id == "board5":  # Antique bronze
        rgb, ht = metal(h, w, rng, hexc("#6b4a26"), hexc("#b88d52"), hexc("#6d8a76"), 0.2)
        return compose_board(rgb, ht, b, hexc("#2a1a0c"), 0.8, highlight=0.45, border=40)
    if skin_id == "board6":  # Ebony
        rgb, ht = wood(h, w, rng, hexc("#4a3a30"), hexc("#120c09"), rings=26, warp=0.6, knots=1)
        return compose_board(rgb, ht, b, hexc("#d8b978"), 0.8, highlight=0.0, border=40)
    if skin_id == "board7":  # Light wood (maple)
        rgb, ht = wood(h, w, rng, hexc("#f2d7a6"), hexc("#c7955a"), rings=11, warp=1.1, knots=2)
        return compose_board(rgb, ht, b, hexc("#4b2a12"), 0.82, highlight=0.25, border=40)
    if skin_id == "board8":  # Slate
        rgb, ht = slate(h, w, rng, hexc("#1f2a30"), hexc("#56666e"))
        return compose_board(rgb, ht, b, hexc("#d9d4c5"), 0.75, highlight=0.0, border=36)
    if skin_id == "board9":  # Dark jade
        rgb, ht = jade(h, w, rng, hexc("#0e3b27"), hexc("#3e8a5f"), hexc("#061a10"))
        return compose_board(rgb, ht, b, hexc("#c9e8c2"), 0.72, highlight=0.0, glow=0.08, border=40)
    if skin_id == "board10":  # Dark metal
        rgb, ht = metal(h, w, rng, hexc("#25282c"), hexc("#5c636b"))
        return compose_board(rgb, ht, b, hexc("#b8c2cc"), 0.8, highlight=0.0, border=40)
    if skin_id == "board11":  # Cyber sci-fi
        rgb, ht = scifi(h, w, rng, hexc("#0a1022"), hexc("#3fd8ff"))
        return compose_board(rgb, ht, b, hexc("#5ee8ff"), 0.95, engrave=False, glow=0.55, line_w=2.2,
                             text_font=WENKAI, border=60)
    if skin_id == "board12":  # Pictographic: ink on rice paper
        rgb, ht = paper(h, w, rng, hexc("#efe3c6"), hexc("#d6c29a"), hexc("#c9a877"))
        return compose_board(rgb, ht, b, hexc("#2b1d14"), 0.88, engrave=False, line_w=3.0, frame_w=7, border=60)
    if skin_id == "sample_board":  # Classic wood
        rgb, ht = wood(h, w, rng, hexc("#e8c48c"), hexc("#a86e37"), rings=16, knots=3)
        return compose_board(rgb, ht, b, hexc("#3e2415"), 0.85, highlight=0.25, line_w=4.5, frame_w=9, border=70)
    raise KeyError(skin_id)


BACKGROUNDS = {
    "boardBG": lambda h, w, r: wood(h, w, r, hexc("#d9b27c"), hexc("#8c5a2b"), rings=9)[0],
    "boardbg2": lambda h, w, r: wood(h, w, r, hexc("#5a3420"), hexc("#25130a"), rings=12)[0],
    "boardbg3": lambda h, w, r: paper(h, w, r, hexc("#e7d2a8"), hexc("#c7a36c"), hexc("#a97c44"))[0],
    "boardbg4": lambda h, w, r: stone_veins(h, w, r, hexc("#d8d0c0"), hexc("#7a6f60"), hexc("#c9bfa8"), hexc("#b8ad95"))[0],
    "boardbg5": lambda h, w, r: clay(h, w, r, hexc("#b9824b"), hexc("#7a4a22"), hexc("#3a2412"))[0],
    "boardbg6": lambda h, w, r: slate(h, w, r, hexc("#2a211b"), hexc("#5a4536"))[0],
}


# --------------------------------------------------------------- pieces ---

class PieceSet:
    def __init__(self, size, material, red_ink, black_ink, rim=None, font_spec=UKAI, back=None,
                 black_material=None, glow=None, seal=False, gloss=0.35, ink_gloss=0.0, overrides=None):
        self.size = size
        self.overrides = overrides or {}
        self.material = material
        self.black_material = black_material or material
        self.red_ink = hexc(red_ink)
        self.black_ink = hexc(black_ink)
        self.rim = rim
        self.font = font_spec
        self.back = back
        self.glow = glow
        self.seal = seal
        self.gloss = gloss
        self.ink_gloss = ink_gloss


PIECE_SETS = {
    "piece1": PieceSet((106, 104), lambda n, r: jade(n, n, r, hexc("#cfe3d2"), hexc("#f7fbf3"), hexc("#7aa18a")),
                       "#b3122e", "#1d3b2e", rim="#b3122e", gloss=0.55, ink_gloss=0.4),
    "piece2": PieceSet((113, 114), lambda n, r: wood(n, n, r, hexc("#c46a3c"), hexc("#7a2d16"), rings=7, knots=0),
                       "#ffd27a", "#1a0d08", rim="#3a160b", overrides={"a": (114, 114), "b": (114, 114)}),
    "piece3": PieceSet((107, 109), lambda n, r: clay(n, n, r, hexc("#6b4630"), hexc("#3a2418"), hexc("#c79a6a"), 0.88),
                       "#ff7a4a", "#f1dcc0", rim="#1e120b"),
    "piece4": PieceSet((100, 102), lambda n, r: clay(n, n, r, hexc("#e2874f"), hexc("#b75a2a"), hexc("#7a3513"), 0.9),
                       "#8e0f0a", "#2b1a12", rim="#6d2a10", gloss=0.3),
    "piece5": PieceSet((106, 106), lambda n, r: leather(n, n, r, hexc("#b3262b"), hexc("#5e0d12")),
                       "#f2c46b", "#120808", rim="#f2c46b"),
    "piece6": PieceSet((102, 102), lambda n, r: wood(n, n, r, hexc("#6e5236"), hexc("#2b1c10"), rings=9, knots=1),
                       "#d8402c", "#efe2c4", rim="#c9a25c"),
    "piece7": PieceSet((99, 100), lambda n, r: leather(n, n, r, hexc("#e9d2ac"), hexc("#b89464")),
                       "#b0201a", "#1e1a16", rim="#8b6a3e"),
    "piece8": PieceSet((101, 104), lambda n, r: leather(n, n, r, hexc("#5a3a24"), hexc("#24160c")),
                       "#e0533a", "#eadbbd", rim="#caa46a"),
    "piece9": PieceSet((100, 101), lambda n, r: leather(n, n, r, hexc("#8e3b24"), hexc("#4a1a0e")),
                       "#f0c060", "#140b07", rim="#e0b050"),
    "piece10": PieceSet((103, 104), lambda n, r: clay(n, n, r, hexc("#7b7d7e"), hexc("#4a4c4e"), hexc("#2a2b2c"), 0.88),
                        "#e23a2a", "#101214", rim="#d8d8d8"),
    "piece11": PieceSet((110, 110), lambda n, r: scifi(n, n, r, hexc("#0b1226"), hexc("#3fd8ff")),
                        "#ff3d6e", "#3fd8ff", rim=None, font_spec=WENKAI, glow=True, gloss=0.45),
    "piece12": PieceSet((109, 109), lambda n, r: paper(n, n, r, hexc("#f3e7cb"), hexc("#d8c296"), hexc("#c9a877")),
                        "#c21f1f", "#1d1712", rim=None, seal=True),
}


def disc_height(n, rim_inner=0.80):
    yy, xx = np.mgrid[0:n, 0:n].astype(np.float32)
    c = (n - 1) / 2.0
    r = np.sqrt((xx - c) ** 2 + (yy - c) ** 2) / (n / 2.0)
    # Rounded edge: flat top falling off in the last 12 % of the radius.
    edge = np.clip((r - 0.86) / 0.14, 0, 1)
    top = np.sqrt(np.clip(1 - edge ** 2, 0, 1))
    groove = np.exp(-((r - rim_inner) / 0.018) ** 2)
    return r, top * 8.0 - groove * 0.9


def glyph_mask(n, char, font_spec, scale=0.6):
    img = Image.new("L", (n, n), 0)
    d = ImageDraw.Draw(img)
    f = font(font_spec, n * scale)
    d.text((n / 2, n / 2 + n * 0.015), char, font=f, fill=255, anchor="mm")
    return np.asarray(img, np.float32) / 255.0


def draw_piece(ps, letter, red, rng):
    w, h = ps.size if red else ps.overrides.get(letter, ps.size)
    ss = 4
    n = int(min(w, h) * 0.96) * ss
    mat = ps.material if red else ps.black_material
    rgb, tex_h = mat(n, rng)
    r, height = disc_height(n)
    ink = ps.red_ink if red else ps.black_ink
    face_down = letter == "u"
    mark = np.zeros((n, n), np.float32)
    if ps.rim is not None or face_down:
        mark = np.maximum(mark, np.clip(1 - np.abs(r - 0.80) / 0.022, 0, 1))
    if face_down:
        # The covered side: concentric rings and a lattice rosette, no glyph.
        for rr in (0.62, 0.3):
            mark = np.maximum(mark, np.clip(1 - np.abs(r - rr) / 0.012, 0, 1) * 0.9)
        yy, xx = np.mgrid[0:n, 0:n].astype(np.float32)
        c = (n - 1) / 2.0
        ang = np.arctan2(yy - c, xx - c)
        petals = np.clip(1 - np.abs(r - (0.46 + 0.1 * np.cos(ang * 8))) / 0.012, 0, 1) * (r < 0.62)
        mark = np.maximum(mark, petals * 0.8)
    elif ps.seal:
        yy, xx = np.mgrid[0:n, 0:n].astype(np.float32)
        c = (n - 1) / 2.0
        box = np.maximum(np.abs(xx - c), np.abs(yy - c)) / (n / 2)
        seal = np.clip(1 - np.abs(box - 0.56) / 0.03, 0, 1)
        mark = np.maximum(mark, seal)
        g = glyph_mask(n, (RED_CHARS if red else BLACK_CHARS)[letter], ps.font, 0.56)
        mark = np.maximum(mark, g)
    else:
        g = glyph_mask(n, (RED_CHARS if red else BLACK_CHARS)[letter], ps.font, 0.6)
        mark = np.maximum(mark, g)
    rim_col = hexc(ps.rim) if ps.rim is not None else ink
    # Engraving: the marks are cut into the face.
    cut = gaussian_filter(mark, ss * 0.6)
    height = height + tex_h * 0.6 - cut * 2.5
    lit = np.clip(shade(height, 1.2 / ss * 4), 0.55, 1.35)
    spec = specular(height, 1.2 / ss * 4, 40) * ps.gloss
    col = rgb * lit[..., None]
    fill = np.where(r[..., None] > 0.75, rim_col, ink) if ps.rim is not None else np.broadcast_to(ink, col.shape)
    ink_layer = fill * np.clip(lit * 0.9 + 0.15, 0, 1.2)[..., None]
    col = col * (1 - mark[..., None]) + ink_layer * mark[..., None]
    col = col + spec[..., None] * (1 - mark[..., None] * (1 - ps.ink_gloss))
    if ps.glow:
        glow = gaussian_filter(mark, ss * 3)
        col = 1 - (1 - col) * (1 - np.clip(glow * 1.4, 0, 1)[..., None] * ink)
    alpha = np.clip((1 - r) * n / 2 / 1.0, 0, 1)
    # Top face on a short side wall: the image is slightly taller than wide.
    top_img = to_image(col, alpha).resize((n // ss, n // ss), Image.LANCZOS)
    d = n // ss
    side = np.zeros((d, d, 4), np.float32)
    base = np.clip(rgb.mean((0, 1)) * 0.55, 0, 1)
    out = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    wall = Image.new("RGBA", (d, d), tuple(int(v * 255) for v in base) + (255,))
    wall_mask = Image.new("L", (d * ss, d * ss), 0)
    ImageDraw.Draw(wall_mask).ellipse([0, 0, d * ss - 1, d * ss - 1], fill=255)
    wall_mask = wall_mask.resize((d, d), Image.LANCZOS)
    ox = (w - d) // 2
    drop = max(1, h - d - 1)
    for k in range(drop, 0, -1):
        out.paste(wall, (ox, k), wall_mask)
    out.alpha_composite(top_img, (ox, 0))
    del side
    return out


# ------------------------------------------------------------------ main ---

def save_webp(img, path, quality):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    img.save(path, "WEBP", quality=quality, method=6)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("assets", nargs="?", default=os.path.join(os.path.dirname(__file__), "..", "..", "assets"))
    ap.add_argument("--only", choices=["boards", "pieces", "backgrounds"])
    ap.add_argument("--id")
    args = ap.parse_args()
    images = os.path.join(args.assets, "images")
    seed = 20260101
    if args.only in (None, "boards"):
        for i, skin_id in enumerate(SKINS):
            if args.id and args.id != skin_id:
                continue
            rgb = draw_skin(skin_id, np.random.default_rng(seed + i))
            path = (os.path.join(images, "xiangqi_v3", "boards", "sample_board.webp") if skin_id == "sample_board"
                    else os.path.join(images, "board", skin_id + ".webp"))
            save_webp(to_image(rgb), path, 82)
            print("wrote", path)
    if args.only in (None, "backgrounds"):
        for i, (name, fn) in enumerate(BACKGROUNDS.items()):
            if args.id and args.id != name:
                continue
            rgb = fn(1280, 720, np.random.default_rng(seed + 100 + i))
            save_webp(to_image(rgb), os.path.join(images, "xiangqi", name + ".webp"), 72)
            print("wrote", name)
    if args.only in (None, "pieces"):
        for i, (set_id, ps) in enumerate(PIECE_SETS.items()):
            if args.id and args.id != set_id:
                continue
            folder = os.path.join(images, "pieces", set_id)
            for j, letter in enumerate("kabnrcpu"):
                for red in (True, False):
                    img = draw_piece(ps, letter, red, np.random.default_rng(seed + 1000 + i * 100 + j * 2 + red))
                    save_webp(img, os.path.join(folder, ("r" if red else "") + letter + ".webp"), 88)
            print("wrote", set_id)


if __name__ == "__main__":
    main()
