#!/usr/bin/python3
"""Copies the app's fonts from the Debian font packages into assets/fonts/.

Noto Sans (Vietnamese text), Material Icons, Noto Color Emoji are copied
as they are; the signs the texts draw in ink that Noto Sans lacks are cut
from Noto Sans Symbols, Symbols2 and Math; the Simplified Chinese face of Noto Sans CJK is cut down to the
characters of GB2312 and Big5 (plus CJK punctuation, full-width forms and
every form of the piece names, some of which neither set has) so the
repository stays small. Needs fonts-noto-core, fonts-noto-cjk,
fonts-noto-color-emoji, fonts-material-design-icons-iconfont and
python3-fonttools. Run with the system python: /usr/bin/python3.
"""
import os
import shutil
import sys

from fontTools import subset
from fontTools.ttLib import TTCollection

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "assets", "fonts")

COPIES = {
    "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf": "NotoSans-Regular.ttf",
    "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf": "NotoSans-Bold.ttf",
    "/usr/share/fonts/truetype/noto/NotoSans-Italic.ttf": "NotoSans-Italic.ttf",
    "/usr/share/fonts/truetype/noto/NotoSans-BoldItalic.ttf": "NotoSans-BoldItalic.ttf",
    "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf": "MaterialIcons-Regular.ttf",
    "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf": "NotoColorEmoji.ttf",
}
CJK_SOURCE = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"
CJK_OUT = "NotoSansSC-Subset.otf"
# The pieces' names in traditional and simplified forms: "俥" is in neither
# codec, and a glyph the subset lacks is drawn from whatever system font
# fontconfig offers, in another face and with its whole file mapped.
PIECE_NAMES = "帥帅將将仕士相象傌馬马俥車车炮砲包兵卒"
# Signs the app's texts draw in ink that Noto Sans lacks, cut from the Noto
# faces that have them: without them each falls to whatever system font has
# it, or to the colour emoji face. Only signs of text presentation written
# without U+FE0F: a sign a text asks for as emoji stays with the emoji face.
NOTO = "/usr/share/fonts/truetype/noto/"
SIGNS = {
    "NotoSansSymbols2-Regular.ttf": ("NotoSansSymbols2-Subset.ttf",
                                     list(range(0x2654, 0x2660)) + [0x25A6, 0x2713, 0x2715, 0x275A]),
    "NotoSansMath-Regular.ttf": ("NotoSansMath-Subset.ttf", [0x21B6, 0x22EE, 0x27F3, 0x29B8]),
    "NotoSansSymbols-Regular.ttf": ("NotoSansSymbols-Subset.ttf", [0x24D8]),
}


def codec_characters(codec):
    chars = set()
    for lead in range(0x81, 0xFF):
        for trail in range(0x40, 0xFF):
            try:
                chars.add(bytes([lead, trail]).decode(codec))
            except UnicodeDecodeError:
                pass
    return {ord(c) for c in chars if len(c) == 1}


def main():
    os.makedirs(OUT, exist_ok=True)
    for source, name in COPIES.items():
        shutil.copyfile(source, os.path.join(OUT, name))
    collection = TTCollection(CJK_SOURCE)
    index = next(i for i, font in enumerate(collection.fonts)
                 if "SC" in font["name"].getDebugName(1))
    unicodes = codec_characters("gb2312") | codec_characters("big5")
    unicodes |= {ord(c) for c in PIECE_NAMES}
    unicodes |= set(range(0x20, 0x7F)) | set(range(0x3000, 0x3040)) | set(range(0xFF00, 0xFFF0))
    options = subset.Options()
    options.font_number = index
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.notdef_outline = True
    font = subset.load_font(CJK_SOURCE, options)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=unicodes)
    subsetter.subset(font)
    subset.save_font(font, os.path.join(OUT, CJK_OUT), options)
    for source, (name, codes) in SIGNS.items():
        signs = subset.Options()
        signs.name_IDs = ["*"]
        signs.notdef_outline = True
        face = subset.load_font(NOTO + source, signs)
        cutter = subset.Subsetter(signs)
        cutter.populate(unicodes=codes)
        cutter.subset(face)
        subset.save_font(face, os.path.join(OUT, name), signs)
    print("fonts written to", os.path.normpath(OUT))


if __name__ == "__main__":
    sys.exit(main())
