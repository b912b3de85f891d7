#!/usr/bin/env python3
"""Holds every #include "folder/..." under src/ against the layer table of
docs/architecture.md: a file may include its own layer and the layers its row
names under "may include", nothing else.

Usage: check_layers.py [--root DIR] [--table FILE]
Exit 0 when every include is allowed, 1 with one line per offence otherwise.
"""

import argparse
import pathlib
import re
import sys

TABLE_HEADING = "## Layers"
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/[^"]*"')
BACKTICKED = re.compile(r"`([^`]+)`")


def read_table(path):
    """Returns ({folder: target}, {target: set of targets it may include})."""
    lines = pathlib.Path(path).read_text(encoding="utf-8").splitlines()
    try:
        start = lines.index(TABLE_HEADING)
    except ValueError:
        sys.exit(f"{path}: no '{TABLE_HEADING}' section")
    folders, allowed = {}, {}
    for line in lines[start + 1:]:
        if line.startswith("## "):
            break
        if not line.startswith("|") or set(line) <= set("|- "):
            continue
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) < 3:
            continue
        names = BACKTICKED.findall(cells[0])
        if not names:
            continue  # the header row
        target = names[0]
        for folder in BACKTICKED.findall(cells[1]):
            folders[folder.rstrip("/")] = target
        may = set(BACKTICKED.findall(cells[2]))
        allowed[target] = may | {target}
    if not folders:
        sys.exit(f"{path}: the layer table under '{TABLE_HEADING}' has no rows")
    for target, may in allowed.items():
        unknown = may - set(allowed)
        if unknown:
            sys.exit(f"{path}: {target} may include unknown layer(s) {', '.join(sorted(unknown))}")
    return folders, allowed


def check(root, table):
    folders, allowed = read_table(table)
    src = pathlib.Path(root) / "src"
    offences = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        rel = path.relative_to(src)
        own_folder = rel.parts[0] if len(rel.parts) > 1 else ""
        own = folders.get(own_folder)
        if own is None:
            offences.append(f"src/{rel}: folder '{own_folder or '.'}' has no row in the layer table")
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            folder = match.group(1)
            target = folders.get(folder)
            if target is None:
                offences.append(f"src/{rel}:{number}: includes '{folder}/', which has no row in the layer table")
            elif target not in allowed[own]:
                offences.append(f"src/{rel}:{number}: {own} may not include {target} ({line.strip()})")
    return offences


def main():
    parser = argparse.ArgumentParser()
    here = pathlib.Path(__file__).resolve().parent.parent
    parser.add_argument("--root", default=str(here))
    parser.add_argument("--table", default=None)
    args = parser.parse_args()
    table = args.table or str(pathlib.Path(args.root) / "docs" / "architecture.md")
    offences = check(args.root, table)
    for offence in offences:
        print(offence)
    if offences:
        print(f"{len(offences)} include(s) break the layer table of {table}")
        return 1
    print("layering: every include follows the layer table")
    return 0


if __name__ == "__main__":
    sys.exit(main())
