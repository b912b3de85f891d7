#!/usr/bin/env bash
# The layering check passes on the tree and fails, naming each offence, on a
# fixture with a forbidden include and a folder the table does not know.
set -uo pipefail
repo=$1
check="python3 $repo/tools/check_layers.py"
fail() { echo "FAIL: $*"; exit 1; }

out=$($check --root "$repo") || fail "the tree breaks the layer table:"$'\n'"$out"

out=$($check --root "$repo/tests/tools/layering_fixture" --table "$repo/docs/architecture.md")
[ $? -eq 1 ] || fail "fixture should fail: $out"
grep -q 'src/rules/leaky.h:3: pelvaro_rules may not include pelvaro_board' <<<"$out" || fail "forbidden include not named: $out"
grep -q "src/orphan/stray.h: folder 'orphan' has no row" <<<"$out" || fail "unknown folder not named: $out"
grep -q 'fine.cpp' <<<"$out" && fail "an allowed include was reported: $out"
grep -q 'leaky.h:4' <<<"$out" && fail "an include of the own layer was reported: $out"
echo "layering check: tree clean, fixture refused"
