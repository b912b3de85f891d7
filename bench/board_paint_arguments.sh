#!/usr/bin/env bash
# board_paint refuses what would print a figure it never measured, before it
# decodes or paints anything.
set -u
program=$1
fail=0
for args in "--frames 0" "--frames -3" "--frames x" "--frames" "--frame 5"; do
  # shellcheck disable=SC2086
  err=$(QT_QPA_PLATFORM=offscreen timeout 20 "$program" $args 2>&1 >/dev/null)
  rc=$?
  if [ "$rc" -ne 2 ]; then
    echo "board_paint $args: exit $rc, wanted 2"
    fail=1
  elif ! grep -q -e "--frames needs a whole number of at least 1" -e "usage: board_paint" <<<"$err"; then
    echo "board_paint $args: no reason given ($err)"
    fail=1
  fi
done
exit $fail
