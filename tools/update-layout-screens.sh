#!/usr/bin/env bash
# Writes tests/layout_screens.txt, the screens each suite of the finish check
# must check, from a run of the check on a build: after a screenshot of a
# whole screen is added, renamed or removed. Extra arguments go to ctest
# (`-R layout_test_studio` records that suite alone; the others' lines stay).
# A suite that did not run clean is not recorded, so a run cut short never
# shortens the list.
# usage: update-layout-screens.sh [BUILD] [CTEST ARGS...]
set -uo pipefail
build=${1:-build}
shift || true
list=$(cd "$(dirname "$0")/.." && pwd)/tests/layout_screens.txt
record=$(mktemp -d)
trap 'rm -rf "$record"' EXIT
PELVARO_LAYOUT_RECORD=$record ctest --test-dir "$build" -L layout --output-on-failure -j "${JOBS:-3}" "$@"
status=$?
recorded=$(ls "$record")
if [ -z "$recorded" ]; then
  echo "update-layout-screens: no suite recorded; $list is unchanged" >&2
  exit 1
fi
{
  cat <<'HEADER'
# The screens each suite of the finish check (tests/layout_screens.cmake) must
# check, one "suite screen" a line; tools/update-layout-screens.sh writes it.
HEADER
  {
    # Suites not run this time keep their lines while the check still runs them.
    if [ -f "$list" ]; then
      suites=$(sed -n 's/^pelvaro_layout_check(\([a-z0-9_]*\).*/\1/p' "$(dirname "$list")/layout_screens.cmake")
      awk -v ran="$(tr '\n' ' ' <<<"$recorded")" -v suites="$(tr '\n' ' ' <<<"$suites")" '
        BEGIN { n = split(ran, r, " "); for (i = 1; i <= n; i++) skip[r[i]] = 1
                n = split(suites, s, " "); for (i = 1; i <= n; i++) known[s[i]] = 1 }
        /^[^#]/ && !($1 in skip) && ($1 in known)' "$list"
    fi
    for f in "$record"/*; do sed "s|^|$(basename "$f") |" "$f"; done
  } | LC_ALL=C sort -u
} >"$list.new" && mv "$list.new" "$list"
echo "update-layout-screens: $(grep -vc '^#' "$list") screens listed for $(grep -v '^#' "$list" | cut -d' ' -f1 | sort -u | wc -l) suites"
if ((status != 0)); then
  echo "update-layout-screens: suites that did not run clean kept their old lines (above)" >&2
  exit 1
fi
