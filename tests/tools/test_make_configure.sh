#!/usr/bin/env bash
# `make configure` runs CMake when the tree is new and again whenever
# CMAKE_FLAGS or SERVER change (from a fresh cache, so a flag left out is
# gone), never when they are the same; SERVER reaches CMake as one argument,
# whatever it holds, and is never run by the shell. CMake is a stand-in that
# writes down how it was called.
# usage: test_make_configure.sh SOURCE_DIR
set -uo pipefail
src=${1:?the source folder}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
cat >"$work/bin/cmake" <<'FAKE'
#!/usr/bin/env bash
build=${4:?}
mkdir -p "$build"
{ [ -f "$build/CMakeCache.txt" ] && echo "cache kept" || echo "cache fresh"; printf '[%s]' "${@:5}"; echo; } >>"$build/calls"
touch "$build/build.ninja" "$build/CMakeCache.txt"
FAKE
chmod +x "$work/bin/cmake"
build=$work/tree
failed=0
# Run from `make test` (as CI does, with flags of its own), the outer make's
# variables reach this one through MAKEFLAGS and the environment: each call
# starts clean instead.
configure() {
  PATH="$work/bin:$PATH" env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL -u CMAKE_FLAGS -u SERVER -u BUILD \
    make -s -C "$src" configure BUILD="$build" "$@" >/dev/null 2>&1
}
expect() {  # NAME CALLS CACHE LAST-CALL: CMake's calls so far, the last one's cache (kept or fresh) and arguments
  local calls got
  calls=$(grep -c '^\[' "$build/calls" 2>/dev/null || echo 0)
  got=$(tail -2 "$build/calls" 2>/dev/null | paste -sd'|')
  if [ "$calls" != "$2" ] || [ "$got" != "cache $3|$4" ]; then
    echo "FAIL: $1: $calls calls, the last: $got"; failed=1
  else
    echo "ok: $1"
  fi
}
plain="[-G][Ninja][-DCMAKE_BUILD_TYPE=Release][-DPELVARO_DEFAULT_SERVER=]"
# A tree configured by hand: flags set that way are kept.
mkdir -p "$build" && touch "$build/build.ninja" "$build/CMakeCache.txt"
configure
expect "a tree made by hand: CMake runs over its cache" 1 kept "$plain"
configure
expect "the same flags: CMake does not run" 1 kept "$plain"
configure CMAKE_FLAGS="-DCMAKE_BUILD_TYPE=Release -DPELVARO_WERROR=ON"
expect "a new flag: CMake runs from a fresh cache" 2 fresh \
  "[-G][Ninja][-DCMAKE_BUILD_TYPE=Release][-DPELVARO_WERROR=ON][-DPELVARO_DEFAULT_SERVER=]"
configure
expect "the flag left out again: from a fresh cache" 3 fresh "$plain"
# (make itself reads "$(...)" in its own variables, so no such part here.)
server='https://a.example/x;touch '"$work"'/ran`touch '"$work"'/ran`"'"'"
configure SERVER="$server"
expect "a server: one argument, as given" 4 fresh "[-G][Ninja][-DCMAKE_BUILD_TYPE=Release][-DPELVARO_DEFAULT_SERVER=$server]"
[ ! -e "$work/ran" ] || { echo "FAIL: the shell ran part of SERVER"; failed=1; }
exit "$failed"
