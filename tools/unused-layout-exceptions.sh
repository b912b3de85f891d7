#!/usr/bin/env bash
# Lists the lines of tests/layout_exceptions.txt that excused no finding in a
# whole run of the finish check, so they can go. Each check process appends
# the lines it used to $PELVARO_LAYOUT_EXCEPTIONS_USED (tests/support/layout_check.cpp).
# usage: unused-layout-exceptions.sh BUILD_DIR [CTEST_ARGS...]   runs `ctest -L layout` first
#        unused-layout-exceptions.sh --used FILE                  judges a run made before
# A run of only some suites leaves the other suites' lines unused: judge a whole run.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
list=$here/tests/layout_exceptions.txt
if [ "${1:-}" = --used ]; then
  used=$2
else
  build=${1:?usage: unused-layout-exceptions.sh BUILD_DIR [CTEST_ARGS...]}
  shift
  used=$(mktemp)
  trap 'rm -f "$used"' EXIT
  # The run's own failures are ctest's to show; the list is judged either way.
  (cd "$build" && PELVARO_LAYOUT_EXCEPTIONS_USED=$used ctest -L layout -j"${CTEST_JOBS:-4}" "$@" >/dev/null)
  echo "finish check run: status $?" >&2
fi
# Lines of the [accepted] and [open] sections, as written, that no process used.
unused=$(awk -v used="$used" '
  BEGIN { while ((getline l < used) > 0) seen[l] = 1 }
  /^\[/ { section = $0; next }
  { line = $0; gsub(/^[ \t]+|[ \t]+$/, "", line) }
  line == "" || line ~ /^#/ { next }
  (section == "[accepted]" || section == "[open]") && !(line in seen) { printf "%s:%d: %s %s\n", FILENAME, NR, section, line }
' "$list")
if [ -n "$unused" ]; then
  printf '%s\n' "$unused"
  echo "$(grep -c . <<<"$unused") lines excused nothing" >&2
else
  echo "every line excused a finding" >&2
fi
