#!/usr/bin/env python3
"""Moves inline text pairs into the translation files.

    tools/texts/convert_texts.py [--dry-run] [paths...]

Rewrites every `pickText("vi", "en")` whose two arguments are string literals
(plain or QStringLiteral, adjacent literals joined) into
`/*% "en" */ qtTrId("id")`, and the key table of core/app_localizations.cpp
into QT_TRID_NOOP ids, then writes both languages into translations/*.ts
(tools/texts/ts_files.py). Calls with other arguments are left for a hand
edit and listed. Ids are snake_case words of the English text; the same pair
gets the same id everywhere, a different pair with the same words gets a
numbered one. Run `cmake --build build --target update_translations`
afterwards only to check: the files this writes are what lupdate writes.
"""
import argparse
import pathlib
import re
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import ts_files  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[2]
LIT = r'(?:QStringLiteral\(\s*"(?:[^"\\\n]|\\.)*"\s*\)|u8?"(?:[^"\\\n]|\\.)*"|"(?:[^"\\\n]|\\.)*")'
ARG = r'(' + LIT + r'(?:\s*' + LIT + r')*)'
PICK = re.compile(r'\bpickText\(\s*' + ARG + r'\s*,\s*' + ARG + r'\s*\)', re.S)
ONE = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
ROW = re.compile(r'\{\s*"([a-z0-9_]+)"\s*,\s*' + ARG + r'\s*,\s*' + ARG + r'\s*\}', re.S)
STOP = {"the", "a", "an", "of", "to", "and", "your", "you", "is", "in", "for", "on", "this", "be"}


def c_literal_body(arg):
    """The joined C source of the literals of one argument (escapes kept)."""
    return "".join(ONE.findall(arg))


def decode(body):
    """A C string literal's body as text."""
    out, i = [], 0
    raw = body.encode("utf-8")
    while i < len(raw):
        ch = raw[i:i + 1]
        if ch != b"\\":
            out.append(ch)
            i += 1
            continue
        nxt = raw[i + 1:i + 2]
        simple = {b"n": b"\n", b"t": b"\t", b'"': b'"', b"\\": b"\\", b"'": b"'", b"r": b"\r", b"0": b"\0"}
        if nxt in simple:
            out.append(simple[nxt])
            i += 2
        elif nxt in (b"u", b"U"):
            width = 4 if nxt == b"u" else 8
            out.append(chr(int(raw[i + 2:i + 2 + width], 16)).encode("utf-8"))
            i += 2 + width
        elif nxt == b"x":
            m = re.match(rb"[0-9a-fA-F]+", raw[i + 2:])
            out.append(bytes([int(m.group(0), 16)]))
            i += 2 + len(m.group(0))
        else:
            raise ValueError("unknown escape in " + body)
    return b"".join(out).decode("utf-8")


def slug(text, words=5):
    ascii_words = re.findall(r"[a-z0-9]+", text.lower().replace("'", ""))
    kept = [w for w in ascii_words if w not in STOP] or ascii_words or ["text"]
    return "_".join(kept[:words])


class Ids:
    def __init__(self, known):
        self.by_pair = {}  # (vi, en) -> id
        self.taken = {}    # id -> (vi, en)
        for ident, pair in known.items():
            self.taken[ident] = pair
            self.by_pair.setdefault(pair, ident)

    def id_for(self, vi, en, area):
        pair = (vi, en)
        if pair in self.by_pair:
            return self.by_pair[pair]
        base = area + "_" + slug(en)
        ident, n = base, 2
        while ident in self.taken and self.taken[ident] != pair:
            ident, n = f"{base}_{n}", n + 1
        self.taken[ident] = pair
        self.by_pair[pair] = ident
        return ident


def area_of(path):
    rel = path.relative_to(ROOT / "src")
    return rel.parts[0] if len(rel.parts) > 1 else "app"


def convert_table(path, entries):
    """core/app_localizations.cpp: the key table becomes ids for lupdate."""
    text = path.read_text(encoding="utf-8")
    start = text.find("const Row kRows[] = {")
    if start < 0:
        return False
    end = text.find("\n};", start)
    block = text[start:end]

    def row(m):
        key, vi, en = m.group(1), c_literal_body(m.group(2)), c_literal_body(m.group(3))
        entries[key] = (decode(vi), decode(en))
        return f'//% "{en}"\n    QT_TRID_NOOP("{key}")'

    new_block = ROW.sub(row, block).replace("const Row kRows[] = {", "const char* const kIds[] = {")
    path.write_text(text[:start] + new_block + text[end:], encoding="utf-8")
    return True


def literal_pairs(text):
    for m in PICK.finditer(text):
        vi_body, en_body = c_literal_body(m.group(1)), c_literal_body(m.group(2))
        yield m, vi_body, en_body, decode(vi_body), decode(en_body)


def convert_file(path, ids, entries, left, dry_run):
    text = path.read_text(encoding="utf-8")
    out, last, count = [], 0, 0
    for m, _vi_body, en_body, vi, en in literal_pairs(text):
        ident = ids.assigned[(vi, en)]
        entries[ident] = (vi, en)
        call = f'/*% "{en_body}" */ qtTrId("{ident}")'
        # lupdate loses the source text of a call that follows `+` after another
        # call in one expression; inside parentheses it keeps it.
        if text[:m.start()].rstrip().endswith("+"):
            call = f"({call})"
        out.append(text[last:m.start()])
        out.append(call)
        last = m.end()
        count += 1
    out.append(text[last:])
    new = "".join(out)
    for m in re.finditer(r"\bpickText\(", new):
        line = new.count("\n", 0, m.start()) + 1
        left.append(f"{path.relative_to(ROOT)}:{line}")
    if count and not dry_run:
        path.write_text(new, encoding="utf-8")
    return count


def assign_ids(files, ids):
    """Ids for every literal pair: a pair used in one folder is named after it, one
    used in several is common."""
    areas, order = {}, []
    for f in files:
        for _m, _vb, _eb, vi, en in literal_pairs(f.read_text(encoding="utf-8")):
            if (vi, en) not in areas:
                order.append((vi, en))
            areas.setdefault((vi, en), set()).add(area_of(f))
    ids.assigned = {}
    for pair in order:
        if pair in ids.by_pair:
            ids.assigned[pair] = ids.by_pair[pair]
        else:
            where = areas[pair]
            ids.assigned[pair] = ids.id_for(pair[0], pair[1], next(iter(where)) if len(where) == 1 else "common")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--dry-run", action="store_true")
    ap.add_argument("paths", nargs="*")
    args = ap.parse_args()
    vi_ts, en_ts = ROOT / "translations/pelvaro_vi.ts", ROOT / "translations/pelvaro_en.ts"
    entries = ts_files.read_pairs(vi_ts, en_ts)
    ids = Ids(entries)
    table = ROOT / "src/core/app_localizations.cpp"
    if not args.dry_run:
        convert_table(table, entries)
        for key, pair in entries.items():
            ids.taken.setdefault(key, pair)
            ids.by_pair.setdefault(pair, key)
    roots = [pathlib.Path(p).resolve() for p in args.paths] or [ROOT / "src"]
    files = []
    for r in roots:
        files += [r] if r.is_file() else sorted(list(r.rglob("*.cpp")) + list(r.rglob("*.h")))
    files = [f for f in files if f.name != "app_localizations.h"]
    assign_ids(files, ids)
    left, total = [], 0
    for f in files:
        total += convert_file(f, ids, entries, left, args.dry_run)
    if not args.dry_run:
        ts_files.write_pairs(vi_ts, en_ts, entries)
    print(f"{total} calls converted, {len(entries)} ids, {len(left)} calls left for a hand edit")
    for where in left:
        print("  left:", where)


if __name__ == "__main__":
    main()
