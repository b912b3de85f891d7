#!/usr/bin/env python3
"""Writes index.html into a folder of <screen>__<variant>.png pictures (what
the finish check writes with PELVARO_SCREENSHOT_DIR set): one row per screen,
its variants side by side, each thumbnail linking to the full picture."""
import html
import os
import sys
from urllib.parse import quote
from collections import defaultdict

# Light before dark, Vietnamese before English, wide before tall.
ORDER = [f"{lang}_{theme}_{size}" for theme in ("light", "dark") for lang in ("vi", "en")
         for size in ("1280x720", "900x1600")]


def main(folder):
    screens = defaultdict(dict)
    others = []  # pictures a suite wrote itself (parts, single looks)
    for name in os.listdir(folder):
        if name.endswith(".png") and "__" in name:
            screen, variant = name[:-4].rsplit("__", 1)
            screens[screen][variant] = name
        elif name.endswith(".png"):
            others.append(name)
    if not screens:
        sys.exit(f"make_gallery: no <screen>__<variant>.png pictures in {folder}")
    rows = []
    for screen in sorted(screens):
        cells = []
        # Every variant has its place, so a missing picture shows as a gap.
        variants = ORDER + sorted(v for v in screens[screen] if v not in ORDER)
        for variant in variants:
            name = screens[screen].get(variant)
            if name is None:
                cells.append(f'<figure class="missing"><div>no picture</div>'
                             f"<figcaption>{html.escape(variant)}</figcaption></figure>")
                continue
            link = html.escape(quote(name))
            cells.append(f'<figure><a href="{link}"><img loading="lazy" src="{link}" alt="{html.escape(name)}"></a>'
                         f"<figcaption>{html.escape(variant)}</figcaption></figure>")
        rows.append(f'<section id="{html.escape(screen)}"><h2>{html.escape(screen)}</h2>'
                    f'<div class="row">{"".join(cells)}</div></section>')
    if others:
        cells = "".join(f'<figure><a href="{html.escape(quote(n))}"><img loading="lazy" src="{html.escape(quote(n))}"'
                        f' alt="{html.escape(n)}"></a><figcaption>{html.escape(n[:-4])}</figcaption></figure>'
                        for n in sorted(others))
        rows.append(f'<section id="other-pictures"><h2>Other pictures</h2><div class="row wrap">{cells}</div></section>')
    toc = " · ".join(f'<a href="#{html.escape(quote(s))}">{html.escape(s)}</a>' for s in sorted(screens))
    page = f"""<!doctype html>
<html><head><meta charset="utf-8"><title>Pelvaro screens</title>
<style>
body {{ font-family: sans-serif; margin: 16px; background: #f4f4f4; }}
nav {{ font-size: 13px; line-height: 1.6; margin-bottom: 16px; }}
section {{ background: #fff; margin: 0 0 16px; padding: 8px 12px; border-radius: 6px; }}
h2 {{ font-size: 16px; margin: 4px 0 8px; }}
.row {{ display: flex; gap: 10px; align-items: flex-start; overflow-x: auto; }}
.wrap {{ flex-wrap: wrap; }}
figure {{ margin: 0; text-align: center; font-size: 11px; }}
img {{ height: 180px; border: 1px solid #ccc; }}
.missing div {{ height: 180px; width: 100px; border: 1px dashed #c00; color: #c00; display: flex;
  align-items: center; justify-content: center; }}
</style></head><body>
<h1>Pelvaro screens: {len(screens)} screens, {sum(len(v) for v in screens.values())} pictures</h1>
<nav>{toc}</nav>
{"".join(rows)}
</body></html>
"""
    with open(os.path.join(folder, "index.html"), "w", encoding="utf-8") as out:
        out.write(page)
    pictures = sum(len(v) for v in screens.values())
    gaps = sum(len(ORDER) - len([v for v in vs if v in ORDER]) for vs in screens.values())
    print(f"make_gallery: {os.path.join(folder, 'index.html')} ({len(screens)} screens, {pictures} pictures,"
          f" {len(others)} other pictures"
          f"{f', {gaps} variants missing' if gaps else ''})")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: make_gallery.py FOLDER")
    main(sys.argv[1])
