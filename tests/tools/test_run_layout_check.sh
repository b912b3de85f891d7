#!/usr/bin/env bash
# tools/run-layout-check.sh judges a suite by the screens it checked against
# those listed for it: one that stopped early (a step timed out on a loaded
# machine) fails and says which screens and why, as does a screen that would
# not settle or one checked but not listed; a recording run writes the list.
# usage: test_run_layout_check.sh SCRIPT
set -uo pipefail
script=${1:?path of run-layout-check.sh}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A suite that prints what the first argument says and exits with the second.
cat >"$work/test_fake" <<'FAKE'
#!/usr/bin/env bash
printf '%b' "$1"
exit "${2:-0}"
FAKE
chmod +x "$work/test_fake"
printf '%s\n' '# comment' 'test_fake home' 'test_fake settings' 'test_other home' >"$work/screens.txt"

both='layout checked home\nlayout checked settings\nPASS   : T::screenshots()\n'
cut='layout checked home\nFAIL!  : T::screenshots() The computed value is expected to be different\n   Loc: [test_fake.cpp(42)]\n'
slow='layout UNSETTLED settings [vi_dark_900x1600]: 1 delayed server replies owed after 2600 ms\n'

passed=0 failed=0
check() {  # NAME EXPECTED-EXIT WANTED-TEXT OUTPUT [STATUS]
  local name=$1 expect=$2 want=$3
  shift 3
  local out rc=0
  out=$(bash "$script" --screens "$work/screens.txt" "$work/test_fake" "$@" 2>&1) || rc=$?
  if [ $rc -eq "$expect" ] && grep -qF -- "$want" <<<"$out"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL $name: exit $rc (want $expect, and \"$want\")"
    echo "$out" | sed 's/^/  /'
  fi
}
check "every listed screen checked" 0 "2 screens checked, 0 findings" "$both"
check "a failed step is harmless once all are checked" 0 "2 screens checked" "${both}FAIL!  : T::later()\n" 1
check "a function cut short names the screen missed" 1 "did not check 1 of its 2 screens: settings" "$cut" 1
check "and says why" 1 "Loc: [test_fake.cpp(42)]" "$cut" 1
check "a screen checked but not listed" 1 "not in screens.txt: board" "${both}layout checked board\n"
check "a screen that would not settle" 1 "1 screen variants did not settle" "${both}${slow}"
check "a finding not listed" 1 "1 findings not listed" "${both}layout FINDING: home [vi_light_1280x720] fit x: y\n"
check "a crash" 1 "crashed" "$both" 134

record=$work/record
mkdir "$record"
out=$(PELVARO_LAYOUT_RECORD=$record bash "$script" "$work/test_fake" "$both" 2>&1)
if [ "$(cat "$record/test_fake" 2>/dev/null)" = $'home\nsettings' ]; then
  passed=$((passed + 1))
else
  failed=$((failed + 1))
  echo "FAIL a recording run writes the screens checked"
  echo "$out" | sed 's/^/  /'
fi
rm -f "$record/test_fake"
out=$(PELVARO_LAYOUT_RECORD=$record bash "$script" "$work/test_fake" "$cut" 1 2>&1)
if [ ! -e "$record/test_fake" ] && grep -q "not recorded" <<<"$out"; then
  passed=$((passed + 1))
else
  failed=$((failed + 1))
  echo "FAIL a run cut short is not recorded"
  echo "$out" | sed 's/^/  /'
fi
echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
