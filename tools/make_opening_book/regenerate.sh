#!/usr/bin/env bash
# Regenerates assets/data/opening_book.tsv; run from anywhere.
# Extra arguments go to the generator (--entries, --movetime, --workers).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build" -j3 --target app testsupport
cmake -S "$root/tools/make_opening_book" -B "$root/build-book" -G Ninja -DPELVARO_BUILD="$root/build" >/dev/null
cmake --build "$root/build-book" -j3
cd "$root"
"$root/build-book/make_opening_book" --out assets/data/opening_book.tsv "$@"
