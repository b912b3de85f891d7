#!/usr/bin/env bash
# Cross-builds the suites of the layers below the screens (rules, engine,
# book, core, services) for Windows against the Windows kit and runs each
# under wine in a fresh prefix, headless, with a time limit per suite; ends
# with a summary and fails when a suite fails.
#
# usage: run-windows-suites.sh [BUILD_DIR [NAME_REGEX]]
#   BUILD_DIR   default build-windows-suites; NAME_REGEX picks suites by name
#   PELVARO_WIN_KIT        the kit folder (default ~/.cache/pelvaro-win-kit)
#   PELVARO_JOBS           compile jobs (default 6)
#   PELVARO_SUITE_JOBS     suites run at once (default 3; those marked
#                          "ctest: run-serial" run alone afterwards)
#   PELVARO_SUITE_TIMEOUT  seconds a suite may take (default 600, as CTest)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=$(realpath -m "${1:-$root/build-windows-suites}")
pick=${2:-}
timeout_s=${PELVARO_SUITE_TIMEOUT:-600}
suite_jobs=${PELVARO_SUITE_JOBS:-3}
# shellcheck source=tools/windows-kit-env.sh
source "$here/windows-kit-env.sh"
for tool in wine wineserver timeout; do
  command -v "$tool" >/dev/null || { echo "run-windows-suites: $tool is missing (tools/windows-packages.txt)" >&2; exit 1; }
done

windows_configure "$build" -DPELVARO_WINDOWS_SUITES=ON -DPELVARO_WERROR=ON
start=$(date +%s)
nice -n 15 cmake --build "$build" -j "${PELVARO_JOBS:-6}" --target pelvaro_windows_suites
echo "run-windows-suites: compiled in $(($(date +%s) - start)) s"

manifest=$build/windows_suites.txt
logs=$build/suite-logs
rm -rf "$logs"; mkdir -p "$logs"

# A Windows path of this machine's file system, as wine maps it (Z:).
winpath() { local p=${1//\//\\}; printf 'Z:%s' "$p"; }
join_win() { local out="" d; for d in "$@"; do out+="${out:+;}$(winpath "$d")"; done; printf '%s' "$out"; }

prefix=$(mktemp -d "${TMPDIR:-/tmp}/pelvaro-suites-wine.XXXXXX")
cleanup() { WINEPREFIX=$prefix wineserver -k 2>/dev/null || true; rm -rf "$prefix"; }
trap cleanup EXIT
export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
export WINEPATH; WINEPATH=$(join_win "${dll_dirs[@]}")
# As CTest runs the Linux suites.
export PELVARO_AUDIO_OUTPUT=null
boot=$(date +%s)
wineboot -i >/dev/null 2>&1
# Wine hands no QT_* variable of this machine to a Windows program: the
# prefix's own environment carries them.
for setting in QT_QPA_PLATFORM=offscreen 'QT_LOGGING_RULES=qt.qpa.*=false' "QT_PLUGIN_PATH=$(winpath "$qt/plugins")"; do
  wine reg add 'HKCU\Environment' /v "${setting%%=*}" /d "${setting#*=}" /f >/dev/null 2>&1
done
wineserver -w
echo "run-windows-suites: fresh wine prefix in $(($(date +%s) - boot)) s"

# run_suite NAME PROGRAM: QtTest's report in suite-logs/NAME.txt (under wine
# its standard output does not reach a pipe or file, so it writes a file),
# what else the program printed in NAME.wine.txt, its exit code and time in
# NAME.result.
run_suite() {
  local name=$1 program=$2 t0 rc=0
  t0=$(date +%s)
  (cd "$build/tests" && timeout -k 10 "$timeout_s" wine "$program" -o "$(winpath "$logs/$name.txt"),txt" \
     >"$logs/$name.wine.txt" 2>&1) || rc=$?
  echo "$rc $(($(date +%s) - t0))" > "$logs/$name.result"
}

parallel=() serial=() left_out=()
while IFS='|' read -r kind name area program alone; do
  [ -n "$pick" ] && ! [[ $name =~ $pick ]] && continue
  case $kind in
    suite) if [ "$alone" = 1 ]; then serial+=("$name|$area|$program"); else parallel+=("$name|$area|$program"); fi ;;
    left-out) left_out+=("$name ($area): $program") ;;
  esac
done < "$manifest"
[ $((${#parallel[@]} + ${#serial[@]})) -gt 0 ] || { echo "run-windows-suites: no suite matches '$pick'" >&2; exit 1; }

run_start=$(date +%s)
running=0
for entry in "${parallel[@]}"; do
  IFS='|' read -r name area program <<<"$entry"
  if [ "$running" -ge "$suite_jobs" ]; then wait -n || true; running=$((running - 1)); fi
  run_suite "$name" "$program" &
  running=$((running + 1))
done
wait || true
for entry in "${serial[@]}"; do
  IFS='|' read -r name area program <<<"$entry"
  run_suite "$name" "$program"
done
elapsed=$(($(date +%s) - run_start))

# The summary: QtTest's totals per suite (its counts include initTestCase
# and cleanupTestCase).
summary=$build/suite-summary.txt
failed_suites=0 total_pass=0 total_fail=0 total_skip=0
{
  printf '%-34s %-9s %-8s %6s %6s %6s %6s\n' suite folder result passed failed skipped seconds
  for entry in "${parallel[@]}" "${serial[@]}"; do
    IFS='|' read -r name area program <<<"$entry"
    read -r rc secs < "$logs/$name.result"
    totals=$(grep -a '^Totals:' "$logs/$name.txt" 2>/dev/null | tail -1 || true)
    pass=$(sed -n 's/.* \([0-9]*\) passed.*/\1/p' <<<"$totals")
    fail=$(sed -n 's/.* \([0-9]*\) failed.*/\1/p' <<<"$totals")
    skip=$(sed -n 's/.* \([0-9]*\) skipped.*/\1/p' <<<"$totals")
    if [ "$rc" = 124 ] || [ "$rc" = 137 ]; then result=timeout
    elif [ -z "$totals" ]; then result=crashed
    elif [ "$rc" != 0 ] || [ "${fail:-0}" != 0 ]; then result=FAILED
    else result=ok; fi
    [ "$result" = ok ] || failed_suites=$((failed_suites + 1))
    total_pass=$((total_pass + ${pass:-0})) total_fail=$((total_fail + ${fail:-0})) total_skip=$((total_skip + ${skip:-0}))
    printf '%-34s %-9s %-8s %6s %6s %6s %6s\n' "$name" "$area" "$result" "${pass:--}" "${fail:--}" "${skip:--}" "$secs"
  done
  suites=$((${#parallel[@]} + ${#serial[@]}))
  echo "suites: $suites run, $((suites - failed_suites)) passed, $failed_suites failed;" \
       "test functions: $total_pass passed, $total_fail failed, $total_skip skipped; ${elapsed} s under wine"
  skips=$(grep -ah '^SKIP ' "$logs"/*.txt || true)
  if [ -n "$skips" ]; then
    echo "skipped:"
    echo "  ${skips//$'\n'/$'\n'  }"
  fi
  if [ ${#left_out[@]} -gt 0 ]; then
    echo "not built for Windows:"
    printf '  %s\n' "${left_out[@]}"
  fi
} > "$summary"
cat "$summary"
if [ "$failed_suites" -gt 0 ]; then
  echo "run-windows-suites: $failed_suites suite(s) failed; their output is in $logs" >&2
  exit 1
fi
