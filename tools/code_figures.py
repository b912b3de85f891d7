#!/usr/bin/env python3
"""Figures a reader of the code cares about, measured the same way each time
(Universal Ctags for where a function starts and ends and what a header
declares):

  long      functions over LIMIT lines (default 150), longest first
  unused    names declared in a header under src/ that no other line of the
            tree uses: the name occurs in no file but the header and the .cpp
            of the same stem, and there no more often than its declaration
            and definition; names that override or implement a base (Qt's
            virtuals, signal and slot wiring by name) are often hidden this
            way, so read the list before removing anything
  lines     line counts of the files given

Needs Universal Ctags (Debian: universal-ctags); run by hand.

Usage: code_figures.py [--root DIR] long [--limit N] | unused | lines FILE...
"""

import argparse
import collections
import json
import pathlib
import re
import subprocess
import sys

USE_FOLDERS = ("src", "tests", "bench", "fuzz", "runner")
WORD = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
DECLARED = {"prototype", "function", "member", "variable", "enumerator", "typedef", "alias", "class", "struct"}
# Names a header declares for the compiler or Qt, not for a caller.
FRAMEWORK = {"Q_OBJECT", "operator", "main", "paintEvent", "resizeEvent", "event", "eventFilter", "sizeHint",
             "minimumSizeHint", "showEvent", "hideEvent", "closeEvent", "keyPressEvent", "mousePressEvent",
             "mouseMoveEvent", "mouseReleaseEvent", "timerEvent", "changeEvent", "enterEvent", "leaveEvent",
             "wheelEvent", "focusInEvent", "focusOutEvent", "moveEvent", "heightForWidth", "hasHeightForWidth"}


def tags(root, files, kinds):
    if not files:
        return []
    cmd = ["ctags", "--output-format=json", "--fields=+neS", f"--c++-kinds={kinds}", "--language-force=c++",
           "-o", "-"] + [str(f) for f in files]
    out = subprocess.run(cmd, cwd=root, capture_output=True, text=True, check=True).stdout
    return [json.loads(line) for line in out.splitlines() if line.startswith("{")]


def sources(root, folder, suffixes):
    return sorted(p.relative_to(root) for p in (root / folder).rglob("*") if p.suffix in suffixes and p.is_file())


def long_functions(root, limit):
    found = []
    for tag in tags(root, sources(root, "src", {".cpp", ".h"}), "f"):
        if tag["name"].startswith("__anon") or "end" not in tag:
            continue
        length = tag["end"] - tag["line"] + 1
        if length > limit:
            scope = tag.get("scope", "").replace("pelvaro::", "")
            found.append((length, f'{tag["path"]}:{tag["line"]}', f"{scope}::{tag['name']}" if scope else tag["name"]))
    found.sort(reverse=True)
    for length, where, name in found:
        print(f"{length:5d}  {name}  {where}")
    print(f"{len(found)} function(s) over {limit} lines")


def unused_names(root):
    headers = sources(root, "src", {".h"})
    declared = collections.defaultdict(set)
    for tag in tags(root, headers, "pfmvetcsA"):
        name = tag["name"]
        if tag["kind"] not in DECLARED or name.startswith(("__anon", "operator", "~")) or name in FRAMEWORK:
            continue
        # Overrides are called by their base; the standard's member types by templates.
        if re.search(r"\boverride\b", tag.get("pattern", "")) or name.endswith("_type"):
            continue
        declared[name].add(tag["path"])
    # Each declaration and each definition is one occurrence that is no use.
    twins = sorted({h[:-2] + ".cpp" for homes in declared.values() for h in homes if (root / (h[:-2] + ".cpp")).exists()})
    spelled = collections.Counter()
    for tag in tags(root, headers, "pfmvetcsA") + tags(root, twins, "fvm"):
        spelled[(tag["name"], tag["path"])] += 1
    counts = collections.defaultdict(collections.Counter)
    wanted = set(declared)
    for folder in USE_FOLDERS:
        if not (root / folder).is_dir():
            continue
        for path in sources(root, folder, {".cpp", ".h", ".mm"}):
            text = (root / path).read_text(encoding="utf-8", errors="replace")
            for word in WORD.findall(text):
                if word in wanted:
                    counts[word][str(path)] += 1
    unused = []
    for name, homes in declared.items():
        own = set()
        for header in homes:
            own.add(header)
            own.add(header[:-2] + ".cpp")
        if any(p not in own for p in counts[name]):
            continue
        if all(n <= spelled[(name, p)] for p, n in counts[name].items()):
            unused.append((sorted(homes)[0], name))
    for header, name in sorted(unused):
        print(f"{header}: {name}")
    print(f"{len(unused)} name(s) declared in headers and used nowhere")


def line_counts(root, files):
    for f in files:
        path = root / f
        print(f"{sum(1 for _ in path.open(encoding='utf-8', errors='replace')) if path.exists() else 0:6d}  {f}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", default=str(pathlib.Path(__file__).resolve().parent.parent))
    sub = parser.add_subparsers(dest="what", required=True)
    sub.add_parser("long").add_argument("--limit", type=int, default=150)
    sub.add_parser("unused")
    sub.add_parser("lines").add_argument("files", nargs="+")
    args = parser.parse_args()
    root = pathlib.Path(args.root)
    if args.what == "long":
        long_functions(root, args.limit)
    elif args.what == "unused":
        unused_names(root)
    else:
        line_counts(root, args.files)
    return 0


if __name__ == "__main__":
    sys.exit(main())
