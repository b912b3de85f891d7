#!/usr/bin/env bash
# Runs screenshot functions of one test program with the finish check on
# (PELVARO_LAYOUT_CHECK) and judges the layout alone: it fails on a finding not
# in tests/layout_exceptions.txt, on a screen that would not settle, on a
# crash, and when the screens it checked are not the ones listed for it in
# the screens file (--screens) — a function that stopped early on a slow
# machine must not pass with fewer screens. The program's own assertions are
# its own CTest entry's business: switching a screen through every variant
# may leave later steps of a function waiting on reloads they did not expect;
# they are shown when they cost a screen.
# usage: run-layout-check.sh [--screens FILE] PROGRAM [FUNCTION...]
# With PELVARO_LAYOUT_RECORD=DIR the screens checked are written to
# DIR/PROGRAM instead of compared (tools/update-layout-screens.sh).
set -uo pipefail
screens_file=
if [ "${1:-}" = --screens ]; then
  screens_file=$2
  shift 2
fi
program=$1
shift
name=$(basename "$program")
out=$(PELVARO_LAYOUT_CHECK=1 "$program" "$@" 2>&1)
status=$?
grep -a '^layout ' <<<"$out"
checked=$(grep -a '^layout checked ' <<<"$out" | cut -d' ' -f3- | LC_ALL=C sort -u)
count=$(grep -c . <<<"$checked")
findings=$(grep -ac '^layout FINDING' <<<"$out")
unsettled=$(grep -ac '^layout UNSETTLED' <<<"$out")
# Why screens were missed: the first failed step matters most, since once a
# function has failed every later QTRY_ in it gives up at once.
why() {
  grep -a '^SKIP\|^layout UNSETTLED' <<<"$out" | head -20
  if grep -aq '^FAIL!' <<<"$out"; then
    echo "layout: $name's first failed step (the function's later waits gave up after it):"
    grep -a -m1 -A1 '^FAIL!' <<<"$out"
    grep -a '^FAIL!\|^   Loc' <<<"$out" | sed 1,2d | head -20
  fi
}
if ((status > 127)); then
  echo "$out" | tail -40
  echo "layout: $name crashed (status $status)"
  exit 1
fi
if [ -n "${PELVARO_LAYOUT_RECORD:-}" ]; then
  if ((status != 0 || unsettled > 0)); then
    why
    echo "layout: $name did not run clean (status $status); its screens are not recorded"
    exit 1
  fi
  printf '%s\n' "$checked" | grep . >"$PELVARO_LAYOUT_RECORD/$name"
  echo "layout: $name: $count screens recorded"
  exit 0
fi
if ((count == 0)); then
  why
  echo "layout: $name checked no screen"
  exit 1
fi
failed=0
if [ -n "$screens_file" ]; then
  listed=$(awk -v p="$name" '$1 == p { sub(/^[^ ]+ +/, ""); print }' "$screens_file" | LC_ALL=C sort -u)
  missing=$(LC_ALL=C comm -23 <(printf '%s\n' "$listed" | grep .) <(printf '%s\n' "$checked"))
  extra=$(LC_ALL=C comm -13 <(printf '%s\n' "$listed" | grep .) <(printf '%s\n' "$checked"))
  if [ -n "$missing" ]; then
    why
    echo "layout: $name did not check $(grep -c . <<<"$missing") of its $(grep -c . <<<"$listed") screens:" $missing
    failed=1
  fi
  if [ -n "$extra" ]; then
    echo "layout: $name checked screens not in $(basename "$screens_file"):" $extra \
      "(tools/update-layout-screens.sh lists them)"
    failed=1
  fi
fi
if ((unsettled > 0)); then
  echo "layout: $name: $unsettled screen variants did not settle (above)"
  failed=1
fi
echo "layout: $name: $count screens checked, $findings findings not listed"
# A finding not listed fails the run; PELVARO_LAYOUT_STRICT=0 only prints
# them (while mending many at once).
if [ "${PELVARO_LAYOUT_STRICT:-1}" != 0 ] && ((findings > 0)); then
  failed=1
fi
exit $failed
