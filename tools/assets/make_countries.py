#!/usr/bin/env python3
"""Writes assets/data/countries.json from Debian's iso-codes (ISO 3166-1).

Each entry is {"code": alpha_2, "name": common_name or name, "name_vi": the
Vietnamese name from iso-codes' translations when it has one}, sorted by name
in plain code-point order (the order the app sorts in too).

    python3 tools/assets/make_countries.py [--source FILE] [--out FILE]
"""
import argparse
import gettext
import json
import pathlib
import sys

DEFAULT_SOURCE = "/usr/share/iso-codes/json/iso_3166-1.json"
VIETNAMESE = "/usr/share/locale/vi/LC_MESSAGES/iso_3166-1.mo"
ROOT = pathlib.Path(__file__).resolve().parents[2]


def countries(source, vietnamese=VIETNAMESE):
    data = json.loads(pathlib.Path(source).read_text(encoding="utf-8"))
    with open(vietnamese, "rb") as mo:
        vi = gettext.GNUTranslations(mo)
    rows = []
    for entry in data["3166-1"]:
        code = entry["alpha_2"].upper()
        name = entry.get("common_name") or entry["name"]
        row = {"code": code, "name": name}
        # iso-codes translates the official name; the common one, where it has a translation, reads better.
        for key in ("common_name", "name"):
            if key in entry and vi.gettext(entry[key]) != entry[key]:
                row["name_vi"] = vi.gettext(entry[key])
                break
        rows.append(row)
    rows.sort(key=lambda row: row["name"])
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", default=DEFAULT_SOURCE)
    parser.add_argument("--out", default=str(ROOT / "assets" / "data" / "countries.json"))
    args = parser.parse_args()
    try:
        rows = countries(args.source)
    except (OSError, KeyError, ValueError) as error:
        print(f"make_countries: cannot read {args.source}: {error} (apt-get install iso-codes)", file=sys.stderr)
        return 1
    text = json.dumps(rows, ensure_ascii=False, indent=1) + "\n"
    pathlib.Path(args.out).write_text(text, encoding="utf-8")
    print(f"make_countries: {len(rows)} countries -> {args.out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
