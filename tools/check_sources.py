#!/usr/bin/env python3
"""The look and the texts are written in one place each.

    tools/check_sources.py [--list] [--write-baseline]

In the feature folders, the shared widgets, the shell, the board and core it finds colour literals
("#RRGGBB" / "#AARRGGBB" in a string, QColor(0x...), QColor(r, g, b...), QColor k(...),
qRgb/qRgba), setStyleSheet calls, pickText calls and player-visible string
literals outside qtTrId: handed to a widget's text setters or to keepText /
keepPlaceholder / keptText (which take a text id), or picked by language
(`vi ? "Xin chào" : "Hello"`, over several lines too), and any literal written in
Vietnamese outside the developer log and the words it recognises in what it reads. The theme module
and the developer pages keep their own. tests/source_check_baseline.txt holds
what is still there, per folder and kind, while the sweep goes on: a count
above its line fails, a count below it asks for the line to be lowered
(--write-baseline), so what is mended stays mended.
"""
import argparse
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parents[1]
BASELINE = ROOT / "tests/source_check_baseline.txt"
FOLDERS = ["app", "online", "social", "library", "analysis", "local_play", "account", "leaderboard",
           "telemetry", "shared", "shell", "board", "core"]
# The developer pages of the route table and the designers they open.
DEVELOPER = ["shared/devtools/", "shell/devtools/", "telemetry/review_debug_page."]
# The theme module writes the colours and the sheets; the names of texts live in one file.
OWNERS = ["core/theme_tokens.", "core/app_colors.", "core/visual_style.", "shell/theme.", "shell/theme_",
          "shell/control_style.", "shell/popups/sheet_look.", "core/app_localizations."]

COLOUR = [
    re.compile(r'"[^"\n]*#(?:[0-9A-Fa-f]{8}|[0-9A-Fa-f]{6})\b[^"\n]*"'),
    re.compile(r"\bQColor\(\s*0x[0-9A-Fa-f]+"),
    re.compile(r"\bQColor\(\s*\d+\s*,\s*\d+\s*,\s*\d+"),
    re.compile(r"\bqRgba?\("),
    # Declared colours: QColor kRed(0xE5, 0x39, 0x35); QColor a{1, 2, 3}, b(0x22C55E);
    re.compile(r"\bQColor\s*\{\s*(?:0x[0-9A-Fa-f]+|\d+\s*,\s*\d+\s*,\s*\d+)"),
    re.compile(r"\bQColor\s+(?:\w+\s*(?:\([^()]*\)|\{[^{}]*\}|=\s*[\w.:>-]+)?\s*,\s*)*"
               r"\w+\s*[({]\s*(?:0x[0-9A-Fa-f]+|\d+\s*,\s*\d+\s*,\s*\d+)"),
]
STYLE = re.compile(r"\bsetStyleSheet\(")
PICK = re.compile(r"\bpickText\(")
SETTER = r"(?:setText|setToolTip|setPlaceholderText|setWindowTitle|setTitle|addItem|setStatusTip)"
VISIBLE = re.compile(SETTER + r'\(\s*(?:QStringLiteral\(\s*)?"([^"\n]*[A-Za-zÀ-ỹ]{2,}[^"\n]*)"')
# A text handed to a text widget as it is made: new QLabel("…"), new PillButton("…", …).
MADE = re.compile(r'\bnew\s+(?:Q(?:Label|PushButton|ToolButton|CheckBox|RadioButton|GroupBox|Action)|\w*(?:Label|Button))'
                  r'\(\s*(?:QStringLiteral\(\s*|QString::fromUtf8\(\s*)?u?8?"([^"\n]*)"')
COMMENT = re.compile(r"^\s*(//|\*|/\*)")
LIT = r'(?:QStringLiteral\(\s*)?u?8?"((?:[^"\\\n]|\\.)*)"\s*\)?'
# keepText(widget, id): any literal with words after the widget is a text, not an id.
KEEP = re.compile(r"\b(?:keepText|keepPlaceholder|keptText)\(")
WORDS = re.compile(r'"[^"\n]*[A-Za-zÀ-ỹ]{2,}[^"\n]*"')
# A text chosen by the language in force instead of by its id; "vi" / "en" and "VI" / "EN"
# name a language and stay.
LANGUAGE = r"\b(?:vi|isVi|vi_|vietnamese|isVietnamese|isVietnamese_|vietnameseNow|english|isEnglish|en)(?:\(\))?"
PAIR = re.compile(LANGUAGE + r"\s*\?\s*" + LIT + r"(?:\s*" + LIT + r")*\s*:\s*" + LIT)
# A literal in Vietnamese is a text that escaped qtTrId whatever carries it (a painter's
# drawText, a helper's vi/en pair, a table): no setter or call shape has to be known.
# The letters are Vietnamese's own and its tone-marked vowels.
VIETNAMESE = re.compile("[ăâđêôơưĂÂĐÊÔƠƯ\u1EA0-\u1EF9àáảãạèéẻẽẹìíỉĩịòóỏõọùúủũụỳýỷỹỵÀÁẢÃẠÈÉẺẼẸÌÍỈĨỊÒÓỎÕỌÙÚỦŨỤỲÝỶỸỴ]")
# Lines that are not read by a player: the developer log.
LOG_LINE = re.compile(r"\b(?:\w*[lL]og\(\)\s*\.\s*\w+|log|consolePrint|qDebug|qInfo|qWarning|qCritical)\s*\(")
# A literal that recognises what a server or a stored record wrote, in the words it wrote.
READS_INPUT = re.compile(r"(?:[=!]=|\.(?:contains|startsWith|endsWith)\(|QRegularExpression\b[^;()]*\()\s*"
                         r"(?:QStringLiteral\(|QString::fromUtf8\(|QLatin1String\()?\s*$")
# The variant's name is hiddenVariantName()'s alone (core/app_localizations.h).
VARIANT = re.compile(r'"(?:Cờ úp|Upturned Xiangqi|variant_hidden)"')


def literals(text):
    """(offset, body) of every string literal outside comments and char literals."""
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            i = n if j < 0 else j + 2
        elif text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            k = text.find("(", i + 2)
            end = text.find(")" + text[i + 2:k] + '"', k) if k >= 0 else -1
            end = n if end < 0 else end
            yield i, text[k + 1:end]
            i = end + (k - i)
        elif c == "'" and i > 0 and text[i - 1].isalnum():
            i += 1  # a digit separator: 60'000
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            if c == '"':
                yield i, text[i + 1:j]
            i = j + 1
        else:
            i += 1


def vietnamese_places(text, lines):
    found = set()
    for at, body in literals(text):
        if not VIETNAMESE.search(body):
            continue
        n = text.count("\n", 0, at) + 1
        before = text[text.rfind("\n", 0, at) + 1:at]
        if LOG_LINE.search(lines[n - 1]) or READS_INPUT.search(before):
            continue
        found.add(n)
    return [(n, "vietnamese-literal", lines[n - 1]) for n in sorted(found)]


def kinds_of(line):
    found = []
    if not COMMENT.match(line):
        if any(p.search(line) for p in COLOUR):
            found.append("colour")
        if STYLE.search(line):
            found.append("style-sheet")
        if PICK.search(line):
            found.append("pick-text")
        if VARIANT.search(line):
            found.append("variant-name")
        m = VISIBLE.search(line)
        made = MADE.search(line)
        if m and "qtTrId" not in line:
            found.append("literal-text")
        elif made and is_text(made.group(1)):
            found.append("literal-text")
    return found


def is_text(literal):
    """Words a player reads; not markup and not an object name ("home.online.history")."""
    if literal.startswith("<") or not re.search(r"[A-Za-zÀ-ỹ]{2,}", literal):
        return False
    return bool(re.search(r"\s", literal)) or not re.search(r"[._]", literal)


def call_args(text, start):
    """A call's arguments after the first, from just after its "(", strings skipped."""
    depth, i, first_end = 0, start, None
    while i < len(text):
        c = text[i]
        if c == '"':
            i += 1
            while i < len(text) and text[i] != '"':
                i += 2 if text[i] == "\\" else 1
        elif c in "([{":
            depth += 1
        elif c in ")]}":
            if depth == 0:
                break
            depth -= 1
        elif c == "," and depth == 0 and first_end is None:
            first_end = i
        i += 1
    return text[first_end + 1:i] if first_end is not None else ""


def places(text):
    """(line number, kind, line) for every place found in one source file's text."""
    lines = text.splitlines()
    found = [(n, kind, line) for n, line in enumerate(lines, 1) for kind in kinds_of(line)]
    for m in KEEP.finditer(text):
        after_widget = call_args(text, m.end())
        n = text.count("\n", 0, m.start()) + 1
        if WORDS.search(after_widget) and "QT_TRID_NOOP" not in after_widget and not COMMENT.match(lines[n - 1]):
            found.append((n, "literal-text", lines[n - 1]))
    found += vietnamese_places(text, lines)
    for m in PAIR.finditer(text):
        texts = [t for t in m.groups() if t is not None]
        n = text.count("\n", 0, m.start()) + 1
        if all(len(t) <= 3 for t in texts) or COMMENT.match(lines[n - 1]):
            continue
        found.append((n, "language-pair", lines[n - 1]))
    return sorted(found)


def scan():
    counts, where = {}, []
    for folder in FOLDERS:
        base = ROOT / "src" / folder
        for path in sorted(list(base.rglob("*.cpp")) + list(base.rglob("*.h"))):
            rel = path.relative_to(ROOT / "src").as_posix()
            if any(rel.startswith(d) for d in DEVELOPER + OWNERS):
                continue
            for n, kind, line in places(path.read_text(encoding="utf-8")):
                counts[(folder, kind)] = counts.get((folder, kind), 0) + 1
                where.append(f"src/{rel}:{n}: {kind}: {line.strip()[:120]}")
    return counts, where


def read_baseline():
    lines = {}
    if BASELINE.exists():
        for raw in BASELINE.read_text().splitlines():
            if raw.strip() and not raw.startswith("#"):
                folder, kind, count = raw.split()
                lines[(folder, kind)] = int(count)
    return lines


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--list", action="store_true", help="print every place found")
    ap.add_argument("--write-baseline", action="store_true")
    args = ap.parse_args()
    counts, where = scan()
    if args.list:
        print("\n".join(where))
    if args.write_baseline:
        rows = [f"{f} {k} {c}" for (f, k), c in sorted(counts.items()) if c]
        head = "# folder kind count: what the source check still finds (tools/check_sources.py)"
        notes = [raw for raw in (BASELINE.read_text().splitlines() if BASELINE.exists() else [])
                 if raw.startswith("#") and raw != head]
        BASELINE.write_text("\n".join([head] + notes + rows) + "\n")
        print(f"baseline written: {len(rows)} lines")
        return 0
    base = read_baseline()
    status = 0
    for key in sorted(set(counts) | set(base)):
        now, was = counts.get(key, 0), base.get(key, 0)
        if now > was:
            print(f"source check: {key[0]} {key[1]}: {now}, more than the {was} left to mend:")
            for w in where:
                if w.startswith(f"src/{key[0]}/") and f": {key[1]}: " in w:
                    print("  " + w)
            status = 1
        elif now < was:
            print(f"source check: {key[0]} {key[1]}: {now}, below its line {was}: "
                  "lower it with tools/check_sources.py --write-baseline")
            status = 1
    clean = [f for f in FOLDERS if not any(counts.get((f, k), 0) for k in
                                           ("colour", "style-sheet", "pick-text", "literal-text", "language-pair",
                                            "vietnamese-literal"))]
    total = sum(counts.values())
    print(f"source check: {total} places left; at 0: {', '.join(clean) if clean else 'none yet'}")
    return status


if __name__ == "__main__":
    sys.exit(main())
