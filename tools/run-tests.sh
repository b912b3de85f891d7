#!/usr/bin/env bash
# Runs the whole suite inside a private D-Bus session with a fresh, unlocked
# key store, so secure-storage tests talk to a real Secret Service and never
# touch the user's own keyring.
set -euo pipefail
build=${1:-build}
shift || true
keyring_home=$(mktemp -d)
trap 'rm -rf "$keyring_home"' EXIT
export PELVARO_KEYRING_HOME="$keyring_home"
# No sound device in tests: mpv plays into its null output.
export PELVARO_AUDIO_OUTPUT=null
exec 3>&1
dbus-run-session -- bash -c '
  set -e
  export XDG_DATA_HOME="$PELVARO_KEYRING_HOME"
  eval "$(printf "pelvaro-test" | gnome-keyring-daemon --unlock --components=secrets 2>/dev/null | sed "s/^/export /")"
  cd "$0"
  if ctest --output-on-failure -j "$1" "${@:2}"; then exit 0; fi
  # Under CI a failed test runs once more, alone, only to tell a flake (a
  # wait that does not wait for its condition) from a steady failure; the
  # run fails either way.
  [ "${CI:-}" = true ] || exit 1
  failed=$(sed "s/^[0-9]*://" Testing/Temporary/LastTestsFailed.log 2>/dev/null | tr "\n" " ")
  echo "ci: running once more, one at a time: $failed"
  if ctest --output-on-failure --rerun-failed -j 1; then
    echo "ci: FLAKY (failed once, passed alone): $failed"
  else
    echo "ci: FAILING (failed again alone): $failed"
  fi
  exit 1
' "$build" "$(nproc)" "$@" 2> >(grep --line-buffered -v "Failed to set fd limit" >&2)
