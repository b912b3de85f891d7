#!/usr/bin/env bash
# Fails when lupdate, run over the sources into copies of the two translation
# files, leaves a message unfinished (a new id, or a changed source text) or
# vanished (an id no source names any more): every text then has both languages.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
lupdate=${LUPDATE:-$(command -v lupdate-qt6 || command -v lupdate || echo /usr/lib/qt6/bin/lupdate)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$root"/translations/pelvaro_vi.ts "$root"/translations/pelvaro_en.ts "$work"/
"$lupdate" -silent -locations none "$root/src" -ts "$work/pelvaro_vi.ts" "$work/pelvaro_en.ts" >"$work/log" 2>&1 || {
  cat "$work/log"; exit 1; }
status=0
for ts in "$work"/pelvaro_vi.ts "$work"/pelvaro_en.ts; do
  name=$(basename "$ts")
  if grep -nE 'type="(unfinished|vanished|obsolete)"' "$ts" >"$work/found"; then
    echo "$name: messages without both languages or without a source (add them to translations/$name):"
    grep -B3 -A1 -E 'type="(unfinished|vanished|obsolete)"' "$ts" | grep -E '<message|<source>' | sed 's/^/  /' | head -80
    status=1
  fi
done
# One spelling in the English table: the American one the designs write ("Analyze").
if grep -nE '<translation>[^<]*[A-Za-z]ly(se|ses|sed|sing)\b' "$root/translations/pelvaro_en.ts" >"$work/spelling"; then
  echo "translations/pelvaro_en.ts: British spellings (write -yze, as docs/texts.md decides):"
  sed 's/^/  /' "$work/spelling" | head -20
  status=1
fi
# lupdate reads every id the sources name: a hand-edited file that lost one fails too.
if ! diff -q "$root/translations/pelvaro_en.ts" "$work/pelvaro_en.ts" >/dev/null; then
  echo "translations/pelvaro_en.ts is not as lupdate writes it:"
  diff "$root/translations/pelvaro_en.ts" "$work/pelvaro_en.ts" | head -40
  status=1
fi
[ "$status" -eq 0 ] && echo "translations: every id has both languages"
exit "$status"
