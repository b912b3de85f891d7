#!/usr/bin/env python3
"""Writes index.html into a folder of <screen>__<variant>.png pictures (what
the finish check writes with PELVARO_SCREENSHOT_DIR set): one row per screen,
its variants side by side, each thumbnail linking to the full picture."""
import html
import os
import sys
from collections import defaultdict

# Light before dark, Vietnamese before English, wide before tall.
ORDER = [f"{lang}_{theme}_{size}" for theme in ("light", "dark") for lang in ("vi", "en")
         for size in ("1280x720", "900x1600")]


def main(folder):
    screens = defaultdict(dict)
    for name in os.listdir(folder):
        if name.endswith(".png") and "__" in name:
            screen, variant = name[:-4].rsplit("__", 1)
            screens[screen][variant] = name
    if not screens:
        sys.exit(f"make_gallery: no <screen>__<variant>.png pictures in {folder}")
    rows = []
    for screen in sorted(screens):
        cells = []
        for variant in sorted(screens[screen], key=lambda v: ORDER.index(v) if v in ORDER else len(ORDER)):
            file = html.escape(screens[screen][variant])
            cells.append(f'<figure><a href="{file}"><img loading="lazy" src="{file}" alt="{file}"></a>'
                         f"<figcaption>{html.escape(variant)}</figcaption></figure>")
        rows.append(f'<section id="{html.escape(screen)}"><h2>{html.escape(screen)}</h2>'
                    f'<div class="row">{"".join(cells)}</div></section>')
    toc = " · ".join(f'<a href="#{html.escape(s)}">{html.escape(s)}</a>' for s in sorted(screens))
    page = f"""<!doctype html>
<html><head><meta charset="utf-8"><title>Pelvaro screens</title>
<style>
body {{ font-family: sans-serif; margin: 16px; background: #f4f4f4; }}
nav {{ font-size: 13px; line-height: 1.6; margin-bottom: 16px; }}
section {{ background: #fff; margin: 0 0 16px; padding: 8px 12px; border-radius: 6px; }}
h2 {{ font-size: 16px; margin: 4px 0 8px; }}
.row {{ display: flex; gap: 10px; align-items: flex-start; overflow-x: auto; }}
figure {{ margin: 0; text-align: center; font-size: 11px; }}
img {{ height: 180px; border: 1px solid #ccc; }}
</style></head><body>
<h1>Pelvaro screens: {len(screens)} screens, {sum(len(v) for v in screens.values())} pictures</h1>
<nav>{toc}</nav>
{"".join(rows)}
</body></html>
"""
    with open(os.path.join(folder, "index.html"), "w", encoding="utf-8") as out:
        out.write(page)
    print(f"make_gallery: {os.path.join(folder, 'index.html')} ({len(screens)} screens)")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: make_gallery.py FOLDER")
    main(sys.argv[1])
