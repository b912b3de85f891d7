#!/usr/bin/env bash
# Regenerates the development server's library content in
# tests/support/devserver/data/ (docs/library_data.md); run from anywhere.
# Extra arguments go to the generator (--seed, --movetime, --chess-movetime, --only).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build" -j2 --target pelvaro_rules pelvaro_core testsupport_core
cmake -S "$root/tools/make_library" -B "$root/build-library" -G Ninja -DPELVARO_BUILD="$root/build" >/dev/null
cmake --build "$root/build-library" -j2
cd "$root"
"$root/build-library/make_library" --out tests/support/devserver/data "$@"
