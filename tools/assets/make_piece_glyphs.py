#!/usr/bin/python3
"""Writes the piece glyph SVGs (assets/images/yuji, assets/images/wenkai).

Each glyph is the outline of a traditional piece character taken from a
freely licensed Debian font, written as one SVG path in a square view box
centred on the character, so drawing a piece needs no system font.
  yuji   <- AR PL UKai TW (fonts-arphic-ukai), a brush-style kaishu
  wenkai <- LXGW WenKai Bold (fonts-lxgw-wenkai)
"""
import os
import sys

from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.svgPathPen import SVGPathPen
from fontTools.pens.transformPen import TransformPen
from fontTools.ttLib import TTCollection, TTFont

GLYPHS = {
    "K": "帥", "A": "仕", "E": "相", "N": "傌", "R": "俥", "C": "炮", "P": "兵",
    "kb": "將", "ab": "士", "eb": "象", "nb": "馬", "rb": "車", "cb": "砲", "pb": "卒",
}

FONTS = {
    "yuji": ("/usr/share/fonts/truetype/arphic/ukai.ttc", "AR PL UKai TW"),
    "wenkai": ("/usr/share/fonts/truetype/lxgw-wenkai/LXGWWenKai-Bold.ttf", None),
}


def open_font(path, family):
    if path.endswith(".ttc"):
        for font in TTCollection(path).fonts:
            if font["name"].getDebugName(1) == family:
                return font
        raise SystemExit(f"{family} not found in {path}")
    return TTFont(path)


def glyph_svg(font, char):
    glyph_set = font.getGlyphSet()
    name = font.getBestCmap()[ord(char)]
    glyph = glyph_set[name]
    bounds = BoundsPen(glyph_set)
    glyph.draw(bounds)
    x0, y0, x1, y1 = bounds.bounds
    side = max(x1 - x0, y1 - y0) * 1.04
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    # Font units grow upwards; SVG y grows downwards.
    pen = SVGPathPen(glyph_set, ntos=lambda v: f"{v:.1f}".rstrip("0").rstrip("."))
    glyph.draw(TransformPen(pen, (1, 0, 0, -1, side / 2 - cx, side / 2 + cy)))
    size = f"{side:.0f}"
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" '
            f'viewBox="0 0 {size} {size}"><path fill="#000" d="{pen.getCommands()}"/></svg>\n')


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "assets")
    for folder, (path, family) in FONTS.items():
        font = open_font(path, family)
        out = os.path.join(root, "images", folder)
        os.makedirs(out, exist_ok=True)
        for glyph, char in GLYPHS.items():
            with open(os.path.join(out, glyph + ".svg"), "w", encoding="utf-8") as f:
                f.write(glyph_svg(font, char))


if __name__ == "__main__":
    main()
