#!/usr/bin/env python3
"""Holds every #include "folder/..." under src/ against the layer table of
docs/architecture.md: a file may include its own layer and the layers its row
names under "may include", nothing else.

With --build, the link edges too: each layer's static library
(<build>/src/lib<target>.a) may leave undefined only what its own layer and
the layers it may use define; a symbol it needs that only a layer it may not
use defines is an edge up, reported as an include is. Symbols no layer
defines (Qt, the standard library) are not the table's business. A layer
whose row says "header-only" has no library, and a source file in it is
refused. Work started on Qt's global thread pool (its own, or QtConcurrent's
default) is refused too: the app's background work has its own pool.

Usage: check_layers.py [--root DIR] [--table FILE] [--build DIR]
Exit 0 when every include and link edge is allowed, 1 with one line per
offence otherwise.
"""

import argparse
import pathlib
import re
import subprocess
import sys

TABLE_HEADING = "## Layers"
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/[^"]*"')
BACKTICKED = re.compile(r"`([^`]+)`")
# Background work goes to our own pool (core/work_pool.h): Qt's raster engine
# splits large paints across the global pool and waits for the pieces, so a
# job of ours there that waits for the painting thread deadlocks it.
GLOBAL_POOL = re.compile(r"QThreadPool::globalInstance\s*\(")
CONCURRENT = re.compile(r"QtConcurrent::\w+\s*(?:<(?:[^<>]|<(?:[^<>]|<[^<>]*>)*>)*>)?\s*\(\s*")
POOL_ARG = re.compile(r"&?\s*\w*[Pp]ool\b")
POOL_OWNER = "core/work_pool.cpp"
HEADER_ONLY = set()


def read_table(path):
    """Returns ({folder: target}, {target: set of targets it may include}).
    The header-only targets are listed in HEADER_ONLY after reading."""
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
        if len(cells) > 3 and "header-only" in cells[3]:
            HEADER_ONLY.add(target)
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
        if own in HEADER_ONLY and path.suffix == ".cpp":
            offences.append(f"src/{rel}: {own} is header-only")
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
        if rel.as_posix() != POOL_OWNER:
            offences += pool_offences(f"src/{rel}", path.read_text(encoding="utf-8", errors="replace"))
    return offences


def pool_offences(name, text):
    """Work started on Qt's global pool: its own, or QtConcurrent's default."""
    found = [m.start() for m in GLOBAL_POOL.finditer(text)]
    found += [m.start() for m in CONCURRENT.finditer(text) if not POOL_ARG.match(text, m.end())]
    return [f"{name}:{text.count(chr(10), 0, at) + 1}: work on Qt's global pool (use workPool())"
            for at in sorted(found)]


# nm's POSIX format: "name type [value size]"; lower case is local.
STRONG = set("TDBRSGC")


def library_symbols(path):
    """Returns (defined strongly, defined at all, needed from elsewhere) of an archive."""
    out = subprocess.run(["nm", "-P", "-g", str(path)], capture_output=True, text=True, check=True).stdout
    strong, defined, undefined = set(), set(), set()
    for line in out.splitlines():
        fields = line.split()
        if len(fields) < 2 or line.endswith(":"):
            continue
        name, kind = fields[0], fields[1]
        if kind in ("U", "w", "v"):
            undefined.add(name)
        else:
            defined.add(name)
            if kind in STRONG:
                strong.add(name)
    return strong, defined, undefined - defined


def demangle(names):
    try:
        out = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True, check=True).stdout
        return out.splitlines()
    except (OSError, subprocess.CalledProcessError):
        return list(names)


def check_links(build, table):
    _, allowed = read_table(table)
    libs = {}
    offences = []
    for target in sorted(allowed):
        if target in HEADER_ONLY:
            continue
        path = pathlib.Path(build) / "src" / f"lib{target}.a"
        if path.is_file():
            libs[target] = library_symbols(path)
        elif target.startswith("pelvaro_"):
            offences.append(f"{path}: not built (build the layers before the link check)")
    for target, (_, _, needed) in sorted(libs.items()):
        usable = set()
        for other in allowed[target]:
            if other in libs:
                usable |= libs[other][1]
        edges = {}
        for name in needed - usable:
            for other, (strong, _, _) in libs.items():
                if other not in allowed[target] and name in strong:
                    edges.setdefault(other, []).append(name)
        for other, names in sorted(edges.items()):
            names.sort()
            for shown in demangle(names):
                offences.append(f"{target} links {other} ({shown})")
    return offences


def main():
    parser = argparse.ArgumentParser()
    here = pathlib.Path(__file__).resolve().parent.parent
    parser.add_argument("--root", default=str(here))
    parser.add_argument("--table", default=None)
    parser.add_argument("--build", default=None, help="a build tree whose layer libraries are checked too")
    args = parser.parse_args()
    table = args.table or str(pathlib.Path(args.root) / "docs" / "architecture.md")
    offences = check(args.root, table)
    if args.build:
        offences += check_links(args.build, table)
    for offence in offences:
        print(offence)
    if offences:
        print(f"{len(offences)} include(s) or link edge(s) break the layer table of {table}")
        return 1
    print("layering: every include" + (" and link edge" if args.build else "") + " follows the layer table")
    return 0


if __name__ == "__main__":
    sys.exit(main())
