#!/usr/bin/env bash
# tools/run-windows-tests.sh without mingw-w64 and wine: `make test` reports
# the wine tests as skipped (exit 77), `make test-windows` as failed, and
# neither configures a build.
# usage: test_run_windows_tests.sh SCRIPT
set -uo pipefail
script=${1:?path of run-windows-tests.sh}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A PATH with the shell's own tools only: no cross compiler, no wine.
mkdir -p "$work/bin"
for tool in bash sh env dirname cat grep sed rm mkdir; do
  ln -s "$(type -P "$tool")" "$work/bin/$tool"
done

passed=0 failed=0
check() {  # NAME EXPECTED-EXIT ARGS...
  local name=$1 expect=$2
  shift 2
  local out rc=0
  out=$(PATH="$work/bin" bash "$script" "$@" 2>&1) || rc=$?
  if [ $rc -eq "$expect" ] && grep -q "make test-windows" <<<"$out" && [ ! -e "$work/build" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL $name: exit $rc (want $expect)"
    echo "$out" | sed 's/^/  /'
  fi
}
check "missing tools with --skip-when-absent are a skip" 77 --skip-when-absent "$work/build"
check "missing tools without it are a failure" 1 "$work/build"
echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
