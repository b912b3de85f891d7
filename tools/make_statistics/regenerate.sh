#!/usr/bin/env bash
# Regenerates the development server's statistics fixture,
# tests/support/devserver/data/statistics_games.json: forty finished games of
# the seeded player over thirty days, every move classified by fairy-stockfish.
# Extra arguments go to the generator (--seed, --movetime).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build" -j2 --target pelvaro_rules pelvaro_core testsupport_core
cmake -S "$root/tools/make_statistics" -B "$root/build-statistics" -G Ninja -DPELVARO_BUILD="$root/build" >/dev/null
cmake --build "$root/build-statistics" -j2
cd "$root"
"$root/build-statistics/make_statistics" --out tests/support/devserver/data/statistics_games.json "$@"
