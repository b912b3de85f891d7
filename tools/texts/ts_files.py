"""Reads and writes the two translation files as lupdate lays them out
(id-based, one nameless context, no locations)."""
import pathlib
import xml.etree.ElementTree as ET
from xml.sax.saxutils import escape as _escape


def escape(text, extra=None):
    """As lupdate writes text."""
    return _escape(text, {"'": "&apos;", '"': "&quot;"})

LANGS = {"vi": "vi_VN", "en": "en_GB"}


def _messages(path):
    path = pathlib.Path(path)
    if not path.exists():
        return {}
    out = {}
    for msg in ET.parse(path).getroot().iter("message"):
        ident = msg.get("id")
        tr = msg.find("translation")
        forms = [f.text or "" for f in tr.findall("numerusform")] if tr is not None else []
        out[ident] = {
            "source": msg.findtext("source") or "",
            "translation": forms if msg.get("numerus") == "yes" else (tr.text or "" if tr is not None else ""),
            "numerus": msg.get("numerus") == "yes",
        }
    return out


def read_pairs(vi_path, en_path):
    """id -> (Vietnamese, English) for the singular messages."""
    vi, en = _messages(vi_path), _messages(en_path)
    pairs = {}
    for ident, m in en.items():
        if m["numerus"]:
            continue
        pairs[ident] = (vi.get(ident, {}).get("translation", ""), m["translation"] or m["source"])
    return pairs


def _write(path, lang, rows):
    lines = ['<?xml version="1.0" encoding="utf-8"?>', "<!DOCTYPE TS>",
             f'<TS version="2.1" language="{LANGS[lang]}" sourcelanguage="en_GB">', "<context>",
             "    <name></name>"]
    for ident, source, translation, numerus in rows:
        attr = ' numerus="yes"' if numerus else ""
        lines.append(f'    <message id="{escape(ident)}"{attr}>')
        lines.append(f"        <source>{escape(source)}</source>")
        if numerus:
            lines.append("        <translation>")
            for form in translation:
                lines.append(f"            <numerusform>{escape(form)}</numerusform>")
            lines.append("        </translation>")
        else:
            lines.append(f"        <translation>{escape(translation)}</translation>")
        lines.append("    </message>")
    lines += ["</context>", "</TS>", ""]
    pathlib.Path(path).write_text("\n".join(lines), encoding="utf-8")


def write_pairs(vi_path, en_path, pairs):
    """Writes singular pairs, keeping the plural messages the files already hold."""
    vi_old, en_old = _messages(vi_path), _messages(en_path)
    idents = sorted(set(pairs) | {i for i, m in en_old.items() if m["numerus"]})
    for path, lang, old in ((vi_path, "vi", vi_old), (en_path, "en", en_old)):
        rows = []
        for ident in idents:
            if ident in pairs:
                vi, en = pairs[ident]
                rows.append((ident, en, vi if lang == "vi" else en, False))
            else:
                m = old[ident]
                rows.append((ident, en_old[ident]["source"], m["translation"], True))
        _write(path, lang, rows)
