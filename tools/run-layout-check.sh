#!/usr/bin/env bash
# Runs screenshot functions of one test program with the finish check on
# (PELVARO_LAYOUT_CHECK) and judges the layout alone: it fails on a finding not
# in tests/layout_exceptions.txt, on a crash, or when no screen was checked.
# The program's own assertions are its own CTest entry's business: switching
# a screen through every variant may leave later steps of a function waiting
# on reloads they did not expect.
set -uo pipefail
program=$1
shift
out=$(PELVARO_LAYOUT_CHECK=1 "$program" "$@" 2>&1)
status=$?
grep -a '^layout ' <<<"$out"
checked=$(grep -ac '^layout checked ' <<<"$out")
findings=$(grep -ac '^layout FINDING' <<<"$out")
if ((status > 127)); then
  echo "$out" | tail -40
  echo "layout: $(basename "$program") crashed (status $status)"
  exit 1
fi
if ((checked == 0)); then
  grep -a '^FAIL\|^   Loc' <<<"$out"
  echo "layout: $(basename "$program") checked no screen"
  exit 1
fi
echo "layout: $(basename "$program"): $checked screens checked, $findings findings not listed"
# A finding not listed fails the run; PELVARO_LAYOUT_STRICT=0 only prints
# them (while mending many at once).
if [ "${PELVARO_LAYOUT_STRICT:-1}" = 0 ]; then
  exit 0
fi
((findings == 0))
