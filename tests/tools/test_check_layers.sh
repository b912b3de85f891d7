#!/usr/bin/env bash
# The layering check passes on the tree (its includes, and with a build tree
# its layers' link edges) and fails, naming each offence, on a fixture with a
# forbidden include, a folder the table does not know, a source file in a
# header-only layer and work started on Qt's global pool, and on two layer
# libraries where the lower one needs a symbol only the upper one defines.
set -uo pipefail
repo=$1
build=${2:-}
check="python3 $repo/tools/check_layers.py"
fail() { echo "FAIL: $*"; exit 1; }

if [ -n "$build" ]; then
  out=$($check --root "$repo" --build "$build") || fail "the tree breaks the layer table:"$'\n'"$out"
else
  out=$($check --root "$repo") || fail "the tree breaks the layer table:"$'\n'"$out"
fi

# Link edges: rules needs board's symbol (up: refused), board needs rules' (down: fine).
libs=$(mktemp -d)
trap 'rm -rf "$libs"' EXIT
mkdir -p "$libs/src"
cxx=${CXX:-c++}
printf 'int boardValue();\nint rulesValue() { return boardValue() + 1; }\n' >"$libs/rules.cpp"
printf 'int rulesValue();\nint boardValue() { return 41; }\nint boardUsesRules() { return rulesValue(); }\n' >"$libs/board.cpp"
for layer in rules board; do
  "$cxx" -c "$libs/$layer.cpp" -o "$libs/$layer.o" || fail "cannot compile the link fixture"
  ar rcs "$libs/src/libpelvaro_$layer.a" "$libs/$layer.o"
done
out=$($check --root "$repo/tests/tools/layering_fixture" --table "$repo/docs/architecture.md" --build "$libs")
grep -q 'pelvaro_rules links pelvaro_board (boardValue())' <<<"$out" || fail "link edge up not named: $out"
grep -q 'pelvaro_board links' <<<"$out" && fail "a link edge down was reported: $out"
grep -q 'libpelvaro_support.a' <<<"$out" && fail "a header-only layer was looked for as a library: $out"

out=$($check --root "$repo/tests/tools/layering_fixture" --table "$repo/docs/architecture.md")
[ $? -eq 1 ] || fail "fixture should fail: $out"
grep -q 'src/rules/leaky.h:3: pelvaro_rules may not include pelvaro_board' <<<"$out" || fail "forbidden include not named: $out"
grep -q "src/orphan/stray.h: folder 'orphan' has no row" <<<"$out" || fail "unknown folder not named: $out"
grep -q 'src/support/compiled.cpp: pelvaro_support is header-only' <<<"$out" || fail "a source in a header-only layer not named: $out"
grep -q 'fine.cpp' <<<"$out" && fail "an allowed include was reported: $out"
grep -q 'leaky.h:4' <<<"$out" && fail "an include of the own layer was reported: $out"
for at in 2 3 7; do
  grep -q "src/board/pooled.cpp:$at: work on Qt's global pool" <<<"$out" || fail "work on the global pool at line $at not named: $out"
done
grep -Eq 'pooled.cpp:(4|5|6):' <<<"$out" && fail "work given our own pool was reported: $out"
echo "layering check: tree clean, fixture refused"
