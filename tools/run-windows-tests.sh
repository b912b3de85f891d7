#!/usr/bin/env bash
# Cross-builds the program's Windows parts (runner/win32/, the resources, the
# self test in tests/runner/win32/) with mingw-w64 and runs the `wine` tests.
#
# usage: run-windows-tests.sh [--skip-when-absent] BUILD_DIR
#   --skip-when-absent  exit 77 (CTest's "skipped") when mingw-w64, wine or
#                       xvfb-run is missing, instead of failing
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
skip=""
if [ "${1:-}" = "--skip-when-absent" ]; then
  skip=yes
  shift
fi
build=${1:?usage: run-windows-tests.sh [--skip-when-absent] BUILD_DIR}

missing=()
for program in x86_64-w64-mingw32-gcc x86_64-w64-mingw32-g++ x86_64-w64-mingw32-windres wine wineserver xvfb-run; do
  command -v "$program" >/dev/null || missing+=("$program")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "run-windows-tests: ${missing[*]} not installed; \`make test-windows\` installs tools/windows-packages.txt"
  [ -n "$skip" ] && exit 77
  exit 1
fi

export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=true
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root/tests/runner/win32" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" >/dev/null
fi
# The machine is shared: a few compile jobs at most; two runs of the suite
# in one tree take turns at the cross build.
mkdir -p "$build"
flock "$build/.build.lock" cmake --build "$build" -j 3
ctest --test-dir "$build" --output-on-failure -L wine
