#!/usr/bin/env bash
# Runs each libFuzzer target of a fuzz build for a while and prints, per
# target, executions per second, coverage and whatever it found.
#
# usage: run-fuzz.sh BUILD_DIR SECONDS [TARGET...]   (default: every target)
#   FUZZ_JOBS   targets run at once (default 1)
#
# Each target grows its working corpus in BUILD_DIR/fuzz-work/<target>/corpus
# (seeded from fuzz/corpus/<target> and fuzz/regressions/<target>); found
# inputs land in BUILD_DIR/fuzz-work/<target>/artifacts (the run before's in
# artifacts.previous). A found input goes to
# fuzz/regressions/<target>/ once its reader is mended (docs/fuzzing.md).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=${1:?usage: run-fuzz.sh BUILD_DIR SECONDS [TARGET...]}
seconds=${2:?usage: run-fuzz.sh BUILD_DIR SECONDS [TARGET...]}
shift 2
jobs=${FUZZ_JOBS:-1}
rss_mb=2048
# Seconds one input may take. The slowest inputs take about 0.1 s alone under
# the sanitizers (json_reader's 2 KB objects with long keys, read under every
# key twin at every depth); on a shared machine at a load of 50 a target gets
# a fraction of a core and such an input has passed 1 s. A hang or a blow-up
# still ends the run here, and the replay in `make test` holds each known
# input to 100 ms without the sanitizers.
timeout_s=5
build=$(cd "$build" && pwd)

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for program in "$build"/fuzz/fuzz_*; do
    [ -f "$program" ] && [ -x "$program" ] && targets+=("$(basename "$program" | sed 's/^fuzz_//')")
  done
fi
[ ${#targets[@]} -gt 0 ] || { echo "run-fuzz: no fuzz targets in $build/fuzz (make fuzz builds them)" >&2; exit 2; }

run_one() {
  local t=$1 work="$build/fuzz-work/$1"
  local program="$build/fuzz/fuzz_$t"
  [ -x "$program" ] || { echo "run-fuzz: $program missing" >&2; return 2; }
  # What an earlier run found is kept one run longer, beside the new findings.
  if [ -n "$(ls -A "$work/artifacts" 2>/dev/null)" ]; then
    rm -rf "$work/artifacts.previous"
    mv "$work/artifacts" "$work/artifacts.previous"
  fi
  mkdir -p "$work/corpus" "$work/artifacts"
  local args=(-max_total_time="$seconds" -timeout="$timeout_s" -rss_limit_mb="$rss_mb" -print_final_stats=1
              -artifact_prefix="$work/artifacts/")
  [ -f "$root/fuzz/$t/$t.dict" ] && args+=(-dict="$root/fuzz/$t/$t.dict")
  [ -f "$root/fuzz/$t/$t.options" ] && mapfile -t -O ${#args[@]} args < <(grep -vE '^\s*(#|$)' "$root/fuzz/$t/$t.options")
  # New inputs go to the first directory only; the checked-in seeds stay as they are.
  # A target without regressions has no such folder in a fresh clone (git keeps
  # no empty folders), and libFuzzer stops at a corpus folder that is missing.
  local corpora=("$work/corpus")
  for dir in "$root/fuzz/corpus/$t" "$root/fuzz/regressions/$t"; do [ -d "$dir" ] && corpora+=("$dir"); done
  # Qt's settings decoder reserves what a list header claims (52 GiB from a
  # 52-byte file), then finds the data short and reads on: a release build
  # refuses the allocation or never touches it. Here malloc refuses what is
  # past the memory limit and gives null, instead of libFuzzer or ASan ending
  # the run on it; memory really used still meets the limit.
  ASAN_OPTIONS="allocator_may_return_null=1:max_allocation_size_mb=$rss_mb${ASAN_OPTIONS:+:$ASAN_OPTIONS}" \
    QT_QPA_PLATFORM=offscreen "$program" "${args[@]}" "${corpora[@]}" >"$work/log" 2>&1
  echo $? >"$work/status"
}

summary() {
  local t=$1 work="$build/fuzz-work/$1"
  local log="$work/log" status
  status=$(cat "$work/status" 2>/dev/null || echo "?")
  local execs rate cov ft corp slowest found
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  slowest=$(sed -n 's/^stat::slowest_unit_time_sec: *//p' "$log" | tail -1)
  cov=$(grep -oE 'cov: [0-9]+' "$log" | tail -1 | cut -d' ' -f2)
  ft=$(grep -oE 'ft: [0-9]+' "$log" | tail -1 | cut -d' ' -f2)
  corp=$(grep -oE 'corp: [0-9]+/[0-9]+[a-zA-Z]*' "$log" | tail -1 | cut -d' ' -f2)
  found=$(ls "$work/artifacts" 2>/dev/null | tr '\n' ' ')
  local verdict="nothing found"
  if [ -n "$found" ] || [ "$status" != 0 ]; then verdict="FOUND: ${found:-exit $status} (log: $log)"; fi
  printf '%-18s %10s execs %8s exec/s  cov %6s  ft %6s  corpus %-12s slowest %ss  %s\n' \
    "$t" "${execs:-?}" "${rate:-?}" "${cov:-?}" "${ft:-?}" "${corp:-?}" "${slowest:-?}" "$verdict"
  [ -z "$found" ] && [ "$status" = 0 ]
}

echo "run-fuzz: ${#targets[@]} target(s), ${seconds}s each, $jobs at a time"
running=0
for t in "${targets[@]}"; do
  rm -f "$build/fuzz-work/$t/status"
  run_one "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then wait -n; running=$((running - 1)); fi
done
wait

failures=0
for t in "${targets[@]}"; do summary "$t" || failures=$((failures + 1)); done
if [ "$failures" -gt 0 ]; then
  echo "run-fuzz: $failures target(s) found something; inputs are in $build/fuzz-work/<target>/artifacts" >&2
  exit 1
fi
echo "run-fuzz: nothing found"
